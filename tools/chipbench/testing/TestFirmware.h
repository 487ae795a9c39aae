// Firmware files for uploads to the chip bench, built from the checksum test
// application, and what the chip must hold afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace chipbench::testing {

inline constexpr std::uint32_t kApplicationSize = 0x3800;  // what an upload writes

struct TestFirmware {
    // Every byte the HEX file names (address -> value).
    std::map<std::uint32_t, std::uint8_t> bytes;
    // The application area as the chip must hold it after the upload: the
    // file's bytes below 0x3800, 0xFF elsewhere.
    std::vector<std::uint8_t> applicationArea() const;
    // What the running application prints: the CRC-32 of the application area.
    std::uint32_t applicationCrc32() const;
    std::string intelHex() const;
};

// The application followed by filler (no 0xFF page) up to `size` bytes.
TestFirmware checksumApplicationPaddedTo(std::size_t size);
// Adds `count` bytes of a pattern from `address` on.
void addPattern(TestFirmware& firmware, std::uint32_t address, std::size_t count);

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes);

}  // namespace chipbench::testing
