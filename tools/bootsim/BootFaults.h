// Fault switches of the bootloader simulator: each makes it misbehave in one way
// that an uploader must notice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bootsim {

// A fault that strikes at the nth time (counted from 1) a command letter arrives.
struct CommandFault {
    enum class Kind {
        NoReply,    // the command is taken but never answered
        WrongByte,  // the reply's first byte is replaced by `byte`
        StrayByte,  // `byte` follows the reply in the same write
        Stall,      // the command is taken, then nothing is answered any more (the
                    // board has hung until it is powered again)
    };
    Kind kind = Kind::NoReply;
    char command = 'S';
    int occurrence = 1;
    std::uint8_t byte = 0;
};

struct BootFaults {
    std::vector<CommandFault> commands;
    // What "s" answers, first byte first.
    std::array<std::uint8_t, 3> signature{0x06, 0x94, 0x1E};
    // A flash byte that reads back with its lowest bit flipped.
    std::optional<int> badFlashOffset;
    // Close the line when a command follows this many commands.
    std::optional<int> hangUpAfter;
};

// Parses "LETTER:N", e.g. "c:3" (the 3rd "c"), "R:1". Returns nullopt when malformed.
std::optional<CommandFault> parseCommandFault(CommandFault::Kind kind, const std::string& text);

}  // namespace bootsim
