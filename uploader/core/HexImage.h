// The firmware image and the Intel HEX file it is loaded from.
//
// The flash image holds one byte per flash address; 0xFF marks a byte the file did
// not set. Only data records (type 00) are loaded, each at its own 16-bit address.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kelofw {

inline constexpr int kImageSlots = 16385;  // addresses 0 to 16384
inline constexpr int kResetSlots = 16384;  // the reset leaves slot 16384 alone

using FlashImage = std::array<std::uint8_t, kImageSlots>;

inline constexpr const char* kMsgCannotOpen = "The firmware file cannot be opened";
inline constexpr const char* kMsgNotIntelHex = "The firmware file is not an Intel Hex file";

// True when `path` is not empty and names an existing ordinary file that is not
// hidden (its name does not begin with a dot).
bool fileExists(const std::string& path);

enum class FirstLine { Pass, NotIntelHex, Unreadable };

// Reads the file's first line: it must begin with ":" and two hexadecimal digits.
// An empty file fails; a file that cannot be read gives Unreadable.
FirstLine firstLineTest(const std::string& path);

// Sets slots 0 to 16383 to 0xFF.
void resetImage(FlashImage& image);

struct HexLoad {
    bool complete = false;  // the file was read to its end
    std::string message;    // why not, for the user
};

// Loads every data record of `path` into `image`. Stops at the first record whose
// checksum fails, or whose data lie beyond the image, naming the record's line;
// a file that cannot be read gives kMsgCannotOpen. Slots no record names keep
// their value: reset the image first.
HexLoad loadIntelHex(const std::string& path, FlashImage& image);

// One record as text, without a line end: ":" count address type data checksum.
// At most 255 values; `address` 0 to 65535.
std::string toHexRecord(std::span<const std::uint8_t> values, int address, int recordType);

// The first `size` bytes of `image` as an Intel HEX file: 16-byte data records
// of every page of `pageSize` bytes that holds a byte other than 0xFF (blank
// pages left out), then the end record; lines end with CR LF.
std::string intelHexText(const FlashImage& image, int size, int pageSize);

// Upper-case hexadecimal, at least two digits: 5 gives 05, 256 gives 100.
std::string hexByte(unsigned value);

}  // namespace kelofw
