/*
 * Simulates the bootloader as a state machine that takes one byte at a time. feed() gathers a
 * command letter and its argument bytes, answer() updates the flash, page buffer and address and
 * builds the normal reply, and then applyFaults() and the stall check in feed() change or withhold
 * that reply. The per-letter counts and the answered total decide when a fault or the hang-up
 * strikes, and once the line is hung up or stalled every later byte is ignored.
 */
#include "BootProtocol.h"

#include <algorithm>

namespace bootsim {

namespace {

constexpr std::uint8_t kAck = 0x0D;
constexpr std::uint8_t kUnknown = '?';
// The bootloader lives above the application area and is never erased.
constexpr std::size_t kApplicationSize = 14336;

}  // namespace

std::size_t argumentCount(char command) {
    switch (command) {
        case 'A':
            return 2;
        case 'c':
        case 'C':
        case 'l':
            return 1;
        default:
            return 0;
    }
}

BootProtocol::BootProtocol(std::string board, BootFaults faults)
    : m_board(std::move(board)), m_faults(std::move(faults)) {
    // Stands for the firmware the board had before, so that a page the uploader
    // forgets to erase or write is told apart from a blank one.
    for (std::size_t i = 0; i < kFlashSize; ++i) {
        m_flash[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    m_pageBuffer.fill(0xFF);
}

void BootProtocol::fill(std::uint8_t value) {
    m_flash.fill(value);
}

int BootProtocol::count(char command) const {
    const auto found = m_counts.find(command);
    return found == m_counts.end() ? 0 : found->second;
}

BootProtocol::Step BootProtocol::feed(std::uint8_t byte) {
    Step step;
    if (m_hungUp || m_stalled) {
        return step;
    }
    m_silenced = false;
    // Checked only between commands and before the byte is taken as a letter: with hangUpAfter 2,
    // the first byte after two answered commands closes the line instead of starting a third, so
    // that byte never reaches the log.
    if (m_command == 0 && m_faults.hangUpAfter && m_answered >= *m_faults.hangUpAfter) {
        // The next command finds the line dead: the last reply has been read.
        step.hangUp = true;
        m_hungUp = true;
        m_silenced = true;
        return step;
    }
    if (m_command == 0) {
        m_command = static_cast<char>(byte);
        m_args.clear();
    } else {
        m_args.push_back(byte);
    }
    // 'A' completes on its third byte ('A', 0x01, 0x00); letters without arguments, unknown ones
    // included, complete at once.
    if (m_args.size() < argumentCount(m_command)) {
        return step;
    }
    const char command = m_command;
    // m_args is left filled so lastArguments() still shows them; only the next command letter
    // clears it.
    m_command = 0;
    step.complete = true;
    // Occurrences count from 1 and include commands whose reply is later withheld, so c:2 strikes
    // on the second 'c' whatever happened to the first.
    const int occurrence = ++m_counts[command];
    m_log.push_back(command);
    Bytes reply = answer(command, m_args);
    bool withheld = false;
    applyFaults(command, occurrence, reply, withheld);
    for (const CommandFault& fault : m_faults.commands) {
        if (fault.kind == CommandFault::Kind::Stall && fault.command == command &&
            fault.occurrence == occurrence) {
            m_stalled = true;
            withheld = true;
        }
    }
    if (withheld) {
        m_silenced = true;
    } else {
        step.reply = std::move(reply);
    }
    // Withheld replies count as answered too, so they move the hang-up closer.
    ++m_answered;
    return step;
}

void BootProtocol::applyFaults(char command, int occurrence, Bytes& reply, bool& withheld) const {
    for (const CommandFault& fault : m_faults.commands) {
        // Several faults may match one command and apply in list order, so a WrongByte and a
        // StrayByte on the same occurrence both change the reply.
        if (fault.command != command || fault.occurrence != occurrence) {
            continue;
        }
        switch (fault.kind) {
            case CommandFault::Kind::NoReply:
                withheld = true;
                break;
            case CommandFault::Kind::WrongByte:
                if (!reply.empty()) {
                    reply[0] = fault.byte;
                }
                break;
            case CommandFault::Kind::StrayByte:
                reply.push_back(fault.byte);
                break;
            case CommandFault::Kind::Stall:
                break;  // taken in feed(): it outlasts this command
        }
    }
}

Bytes BootProtocol::answer(char command, const Bytes& args) {
    switch (command) {
        case 'S':
            return Bytes(m_board.begin(), m_board.end());
        case 's':
            return Bytes(m_faults.signature.begin(), m_faults.signature.end());
        case 'P':
        case 'L':
            return {kAck};
        case 'e':
            std::fill_n(m_flash.begin(), kApplicationSize, std::uint8_t{0xFF});
            return {kAck};
        case 'A':
            // Big-endian byte offset wrapped into the flash: 0x01, 0x00 gives 256, and 0x40, 0x00
            // (16384) wraps to 0.
            m_address = (static_cast<std::size_t>(args[0]) * 256 + args[1]) % kFlashSize;
            return {kAck};
        case 'c':
            // 'c' fills the page-relative slot and leaves the address alone, while 'C' fills the
            // next slot and advances by two, so a c/C pair at 256 writes slots 0 and 1 and moves
            // on to 258.
            m_pageBuffer[m_address % kPageSize] = args[0];
            return {kAck};
        case 'C':
            m_pageBuffer[(m_address + 1) % kPageSize] = args[0];
            m_address = (m_address + 2) % kFlashSize;
            return {kAck};
        case 'm':
            writePage();
            return {kAck};
        case 'R': {
            const std::size_t low = m_address;
            const std::size_t high = (m_address + 1) % kFlashSize;
            auto readBack = [this](std::size_t offset) {
                const bool bad = m_faults.badFlashOffset &&
                                 static_cast<std::size_t>(*m_faults.badFlashOffset) == offset;
                return static_cast<std::uint8_t>(m_flash[offset] ^ (bad ? 0x01 : 0x00));
            };
            m_address = (m_address + 2) % kFlashSize;
            // High byte first: at 256, after 0 and 1 were written, this answers {1, 0}; the
            // bad-flash flip applies to whichever of the two offsets matches.
            return {readBack(high), readBack(low)};
        }
        case 'l':
            m_lockByte = args[0];
            m_lockWritten = true;
            return {kAck};
        default:
            return {kUnknown};
    }
}

void BootProtocol::writePage() {
    // Rounds the address down to its page start (300 gives 256), so 'm' writes whatever page the
    // address is in; the buffer is then reset to 0xFF so that slots left unwritten on the next
    // page come out blank.
    const std::size_t page = m_address / kPageSize * kPageSize;
    std::copy(m_pageBuffer.begin(), m_pageBuffer.end(), m_flash.begin() + page);
    m_pageBuffer.fill(0xFF);
    m_programmedPages.push_back(static_cast<int>(page));
}

std::optional<CommandFault> parseCommandFault(CommandFault::Kind kind, const std::string& text) {
    // "L:N": one command letter, a colon, a positive count.
    if (text.size() < 3 || text[1] != ':') {
        return std::nullopt;
    }
    const std::string count = text.substr(2);
    // At most seven digits keeps stoi within int range, and digits only rules out signs and
    // spaces.
    if (count.size() > 7 ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int occurrence = std::stoi(count);
    if (occurrence < 1) {
        return std::nullopt;
    }
    CommandFault fault;
    fault.kind = kind;
    fault.command = text[0];
    fault.occurrence = occurrence;
    // The byte depends only on the kind: '?' for a wrong reply, and otherwise 0x0D, which
    // StrayByte appends after the answer.
    fault.byte = kind == CommandFault::Kind::WrongByte ? '?' : 0x0D;
    return fault;
}

}  // namespace bootsim
