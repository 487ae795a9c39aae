// The bootloader of a Kelo board as an uploader sees it over the line: the one-letter
// commands of the AVR109 self-programming protocol on an ATmega168 with 128-byte
// pages, "S" naming the board and "A" carrying a byte offset.
//
// Pure state: bytes go in, reply bytes come out. No I/O, no threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BootFaults.h"

namespace bootsim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kFlashSize = 16384;
inline constexpr std::size_t kPageSize = 128;

class BootProtocol {
public:
    explicit BootProtocol(std::string board = "KELOINT", BootFaults faults = {});

    // What feeding one byte of the line produced.
    struct Step {
        Bytes reply;            // to send back now (may be empty)
        bool complete = false;  // a whole command has been taken
        bool hangUp = false;    // close the line now
    };
    Step feed(std::uint8_t byte);

    const std::array<std::uint8_t, kFlashSize>& flash() const { return m_flash; }
    std::uint8_t lockByte() const { return m_lockByte; }
    bool lockWritten() const { return m_lockWritten; }
    // Page offsets written by "m", in order.
    const std::vector<int>& programmedPages() const { return m_programmedPages; }
    // Commands taken so far, per letter.
    int count(char command) const;
    // Every command letter taken, in order.
    const std::string& commandLog() const { return m_log; }
    // True once a reply was deliberately withheld or the line hung up: nothing
    // more will come until the next byte arrives (after a stall: ever).
    bool silenced() const { return m_silenced; }
    // The command letter of the last whole command taken.
    char lastCommand() const { return m_log.empty() ? char{0} : m_log.back(); }
    // The argument bytes of that command.
    const Bytes& lastArguments() const { return m_args; }

    // Sets the flash without going through the protocol (tests of read-back).
    void fill(std::uint8_t value);

private:
    Bytes answer(char command, const Bytes& args);
    void applyFaults(char command, int occurrence, Bytes& reply, bool& withheld) const;
    void writePage();

    std::string m_board;
    BootFaults m_faults;
    std::array<std::uint8_t, kFlashSize> m_flash{};
    std::array<std::uint8_t, kPageSize> m_pageBuffer{};
    std::size_t m_address = 0;  // byte offset
    std::uint8_t m_lockByte = 0xFF;
    bool m_lockWritten = false;
    std::vector<int> m_programmedPages;
    std::map<char, int> m_counts;
    std::string m_log;
    int m_answered = 0;
    bool m_silenced = false;
    bool m_hungUp = false;
    bool m_stalled = false;

    char m_command = 0;  // 0 while waiting for a command letter
    Bytes m_args;
};

// How many argument bytes follow a command letter.
std::size_t argumentCount(char command);

}  // namespace bootsim
