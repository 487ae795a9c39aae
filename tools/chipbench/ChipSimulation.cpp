/*
 * Builds a libsimavr ATmega168, loads the given image and then the bootloader over the boot
 * section, and takes over the USART0 and SPMCSR registers. USART0 reads and writes go to
 * ChipUsart, stamped with the current cycle. SPMCSR writes are watched to model flash timing: a
 * page erase or write keeps the chip busy for m_busyCycles. A page write's new content is later
 * ANDed into the page as it was before. runUntil advances the CPU and stops early once a byte has
 * been sent, and it settles any pending page write and the USART state before returning.
 */
#include "ChipSimulation.h"

#include <sim_avr.h>
#include <sim_io.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EmbeddedFirmware.h"

namespace chipbench {

namespace {

// Data-space addresses of the ATmega168's registers that the bench takes over.
constexpr avr_io_addr_t kSpmControl = 0x57;  // SPMCSR
// SPMCSR bits: SPMEN, PGERS, PGWRT, BLBSET, RWWSRE and RWWSB.
constexpr std::uint8_t kSpmEnable = 0x01;
constexpr std::uint8_t kPageErase = 0x02;
constexpr std::uint8_t kPageWrite = 0x04;
constexpr std::uint8_t kLockBitSet = 0x08;
constexpr std::uint8_t kReadWhileWriteEnable = 0x10;
constexpr std::uint8_t kReadWhileWriteBusy = 0x40;
constexpr std::uint32_t kPageSize = 128;
// The chip runs SPM within four cycles of enabling it, or not at all.
constexpr std::uint64_t kSpmWindowCycles = 4;

// Each pair maps a register's data-space address to the ChipUsart register it is routed to.
struct UsartAddress {
    avr_io_addr_t address;
    UsartRegister reg;
};
constexpr UsartAddress kUsartAddresses[] = {
    {0xC0, UsartRegister::Ucsr0a}, {0xC1, UsartRegister::Ucsr0b}, {0xC2, UsartRegister::Ucsr0c},
    {0xC4, UsartRegister::Ubrr0l}, {0xC5, UsartRegister::Ubrr0h}, {0xC6, UsartRegister::Udr0},
};

}  // namespace

// Static callbacks that libsimavr calls with the registered param. USART hooks get a UsartHook
// carrying the chip and register, and pass avr->cycle so ChipUsart can time each access. SPM hooks
// get the ChipSimulation itself.
struct ChipSimulation::Hooks {
    static std::uint8_t readUsart(avr_t* avr, avr_io_addr_t, void* param) {
        auto* hook = static_cast<UsartHook*>(param);
        return hook->chip->m_usart.read(hook->reg, avr->cycle);
    }
    static void writeUsart(avr_t* avr, avr_io_addr_t, std::uint8_t value, void* param) {
        auto* hook = static_cast<UsartHook*>(param);
        hook->chip->m_usart.write(hook->reg, value, avr->cycle);
    }
    static std::uint8_t readSpm(avr_t*, avr_io_addr_t, void* param) {
        return static_cast<ChipSimulation*>(param)->readSpmControl();
    }
    static void writeSpm(avr_t*, avr_io_addr_t, std::uint8_t value, void* param) {
        static_cast<ChipSimulation*>(param)->observeSpmControl(value);
    }
    // An empty sleep callback, so libsimavr never sleeps on its own account.
    static void sleepNot(avr_t*, avr_cycle_count_t) {}  // pacing is the bench's own
};

// m_busyCycles is the busy time in cycles: 4.5 ms × 16 MHz = 72000. On any failure below, m_error
// is set and m_avr stays null, so cycle() gives 0, runUntil false and flash() empty.
ChipSimulation::ChipSimulation(const ChipOptions& options)
    : m_usart(kChipClockHz, options.lineBaud, options.receiveFifoDepth),
      m_busyCycles(static_cast<std::uint64_t>(
          std::llround(options.pageBusyMs * 1e-3 * double(kChipClockHz)))) {
    const std::vector<std::uint8_t> bootloader = bootloaderImage(options.board);
    if (bootloader.empty()) {
        m_error = "no bootloader for the board " + options.board;
        return;
    }
    if (options.flashImage.size() > kChipFlashSize) {
        m_error = "the flash image is larger than the flash (16384 bytes)";
        return;
    }
    m_avr = avr_make_mcu_by_name("atmega168");
    if (m_avr == nullptr) {
        m_error = "libsimavr knows no atmega168";
        return;
    }
    m_avr->frequency = kChipClockHz;
    m_avr->log = LOG_ERROR;
    avr_init(m_avr);
    m_avr->sleep = &Hooks::sleepNot;

    // The image goes in first, so the bootloader then overwrites the boot section, whatever the
    // image held there.
    std::copy(options.flashImage.begin(), options.flashImage.end(), m_avr->flash);
    std::copy(bootloader.begin(), bootloader.end(), m_avr->flash + kBootSectionStart);
    m_avr->codeend = kChipFlashSize - 1;
    // Both reset_pc and pc are set, so execution starts here now and after any reset.
    m_avr->reset_pc = options.startApplication ? 0 : kBootSectionStart;
    m_avr->pc = m_avr->reset_pc;

    // USART0 is the bench's own: libsimavr's UART no longer sees its registers.
    for (std::size_t i = 0; i < std::size(kUsartAddresses); ++i) {
        // The hooks keep pointers to this object and its array. These stay valid because
        // ChipSimulation can be neither copied nor moved.
        m_usartHooks[i] = {this, kUsartAddresses[i].reg};
        auto& io = m_avr->io[AVR_DATA_TO_IO(kUsartAddresses[i].address)];
        io.r.c = &Hooks::readUsart;
        io.r.param = &m_usartHooks[i];
        io.w.c = &Hooks::writeUsart;
        io.w.param = &m_usartHooks[i];
    }
    // libsimavr's self-programming does the work at once; the bench watches the
    // control register beside it and keeps the chip busy for as long as the real
    // one is.
    avr_register_io_write(m_avr, kSpmControl, &Hooks::writeSpm, this);
    avr_register_io_read(m_avr, kSpmControl, &Hooks::readSpm, this);
}

ChipSimulation::~ChipSimulation() {
    if (m_avr != nullptr) {
        avr_terminate(m_avr);
        std::free(m_avr);
    }
}

std::uint64_t ChipSimulation::cycle() const {
    return m_avr != nullptr ? m_avr->cycle : 0;
}

// avr_run executes one step at a time, so the cycle count may pass `cycle` slightly. The loop also
// stops as soon as ChipUsart reports a byte sent by the current cycle. On cpu_Done or cpu_Crashed
// it returns false without settling state.
bool ChipSimulation::runUntil(std::uint64_t cycle) {
    if (m_avr == nullptr) {
        return false;
    }
    while (m_avr->cycle < cycle && !m_usart.sendsByteBy(m_avr->cycle)) {
        const int state = avr_run(m_avr);
        if (state == cpu_Done || state == cpu_Crashed) {
            return false;
        }
    }
    finishPendingWrite();
    m_usart.advanceTo(m_avr->cycle);
    return true;
}

// Only writes with SPMEN set count. A pending write is settled first, so its before-image is not
// replaced. Z (r31:r30) gives the page: 0x3885 & ~127 = 0x3880. An erase or write sets the busy
// deadline and RWW busy. RWWSRE clears RWW busy only after the deadline.
void ChipSimulation::observeSpmControl(std::uint8_t value) {
    if (!(value & kSpmEnable)) {
        return;
    }
    finishPendingWrite();
    const std::uint32_t z = m_avr->data[30] | (m_avr->data[31] << 8);
    if (value & (kPageErase | kPageWrite)) {
        m_busyUntil = m_avr->cycle + m_busyCycles;
        m_readWhileWriteBusy = true;
        if (value & kPageErase) {
            ++m_pageErases;
        } else {
            ++m_pageWrites;
            const std::uint32_t page = (z & ~(kPageSize - 1)) % kChipFlashSize;
            m_pendingPage = page;
            m_pendingSince = m_avr->cycle;
            m_pageBefore.assign(m_avr->flash + page, m_avr->flash + page + kPageSize);
        }
    } else if (value & kLockBitSet) {
        m_lockByte = m_avr->data[0];  // the chip takes the lock bits from r0
    } else if ((value & kReadWhileWriteEnable) && m_avr->cycle >= m_busyUntil) {
        m_readWhileWriteBusy = false;
    }
}

// Settles any pending write first. SPMEN reads as set until the busy deadline; after it, SPMEN,
// PGERS and PGWRT read as clear, as if the operation ended. RWWSB shows until RWWSRE clears it.
std::uint8_t ChipSimulation::readSpmControl() {
    finishPendingWrite();
    std::uint8_t value = m_avr->data[kSpmControl];
    if (m_avr->cycle < m_busyUntil) {
        value |= kSpmEnable;
    } else {
        value &= static_cast<std::uint8_t>(~(kSpmEnable | kPageErase | kPageWrite));
    }
    if (m_readWhileWriteBusy) {
        value |= kReadWhileWriteBusy;
    }
    return value;
}

// Waits at least 5 cycles after the SPM enable, so libsimavr's SPM has already stored the new
// data. Example: an old byte of 0x0F written with 0x3C leaves 0x0C.
void ChipSimulation::finishPendingWrite() {
    if (!m_pendingPage || m_avr->cycle < m_pendingSince + kSpmWindowCycles + 1) {
        return;
    }
    // A flash cell can only be cleared by a write; only an erase sets it again.
    for (std::uint32_t i = 0; i < kPageSize; ++i) {
        m_avr->flash[*m_pendingPage + i] &= m_pageBefore[i];
    }
    m_pendingPage.reset();
}

// A pending write is settled first, so the copy shows the bits as flash would hold them.
std::vector<std::uint8_t> ChipSimulation::flash() {
    if (m_avr == nullptr) {
        return {};
    }
    finishPendingWrite();
    return std::vector<std::uint8_t>(m_avr->flash, m_avr->flash + kChipFlashSize);
}

}  // namespace chipbench
