// A simulated ATmega168 at 16 MHz (libsimavr) with the bench's models of the
// parts that libsimavr makes too kind: USART0 (see ChipUsart) and the time that
// self-programming takes.
//
// The chip starts at the boot section (0x3800), where the board's bootloader
// is, or at 0 when the application is to run. The flash image given is loaded
// first; the bootloader is written over the boot section, as it was burnt in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChipUsart.h"

struct avr_t;  // libsimavr's chip

namespace chipbench {

inline constexpr std::uint64_t kChipClockHz = 16'000'000;
inline constexpr std::size_t kChipFlashSize = 16384;
inline constexpr std::uint32_t kBootSectionStart = 0x3800;
// The data sheet's page erase and page write time (3.7 to 4.5 ms): the longest.
inline constexpr double kPageBusyMs = 4.5;

struct ChipOptions {
    std::string board = "KELOINT";         // which board's bootloader is burnt in
    bool startApplication = false;         // start at 0 instead of the bootloader
    std::vector<std::uint8_t> flashImage;  // loaded at 0 (at most the whole flash)
    std::size_t receiveFifoDepth = 2;
    unsigned lineBaud = 19200;
    double pageBusyMs = kPageBusyMs;
};

class ChipSimulation {
public:
    explicit ChipSimulation(const ChipOptions& options);
    ~ChipSimulation();
    ChipSimulation(const ChipSimulation&) = delete;
    ChipSimulation& operator=(const ChipSimulation&) = delete;

    // Empty when the chip could be made.
    const std::string& error() const { return m_error; }

    // Runs instructions until the cycle count reaches `cycle`, or until a byte
    // has left the transmitter, so that the PC can have it when it is sent.
    // False once the CPU has stopped (a crash, or the firmware ended).
    bool runUntil(std::uint64_t cycle);
    std::uint64_t cycle() const;

    ChipUsart& usart() { return m_usart; }
    std::vector<std::uint8_t> flash();
    // The byte the firmware last wrote to the lock bits with self-programming.
    std::optional<std::uint8_t> lockByte() const { return m_lockByte; }
    std::uint64_t pageErases() const { return m_pageErases; }
    std::uint64_t pageWrites() const { return m_pageWrites; }

private:
    struct Hooks;
    friend struct Hooks;

    void observeSpmControl(std::uint8_t value);
    std::uint8_t readSpmControl();
    void finishPendingWrite();

    struct UsartHook {
        ChipSimulation* chip = nullptr;
        UsartRegister reg = UsartRegister::Udr0;
    };

    std::string m_error;
    ChipUsart m_usart;
    UsartHook m_usartHooks[6];
    ::avr_t* m_avr = nullptr;
    std::uint64_t m_busyCycles = 0;
    std::uint64_t m_busyUntil = 0;
    bool m_readWhileWriteBusy = false;
    std::optional<std::uint8_t> m_lockByte;
    std::uint64_t m_pageErases = 0;
    std::uint64_t m_pageWrites = 0;
    // A page write in progress: the page as it was before, so that the new
    // content can be combined with it as flash cells are (a write only clears bits).
    std::optional<std::uint32_t> m_pendingPage;
    std::uint64_t m_pendingSince = 0;
    std::vector<std::uint8_t> m_pageBefore;
};

}  // namespace chipbench
