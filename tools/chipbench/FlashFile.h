// Flash images in files: raw bytes, or Intel HEX when the name ends in ".hex".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace chipbench {

// Data records of 16 bytes for every byte given (address -> byte), then the
// end-of-file record. Addresses must lie below 0x10000.
std::string toIntelHex(const std::map<std::uint32_t, std::uint8_t>& bytes);
// The same for a block of bytes from `address` on.
std::string toIntelHex(const std::vector<std::uint8_t>& bytes, std::uint32_t address = 0);

// Reads an image of at most `size` bytes; bytes that a HEX file does not name
// are 0xFF. Empty, with `error` set, when the file cannot be read, is no valid
// HEX or holds data beyond `size`.
std::optional<std::vector<std::uint8_t>> readFlashFile(const std::string& path, std::size_t size,
                                                       std::string& error);
// Writes the image whole (through a temporary file and a rename).
bool writeFlashFile(const std::string& path, const std::vector<std::uint8_t>& image,
                    std::string& error);

}  // namespace chipbench
