/*
 * Builds test firmware as a sparse address map, starting from the embedded checksum application,
 * and derives what the chip should hold and print after an upload. applicationArea projects the
 * map onto 0x3800 bytes with 0xFF in the gaps. applicationCrc32 checksums that projection with the
 * same bitwise loop the firmware uses. intelHex writes the whole map.
 */
#include "TestFirmware.h"

#include <algorithm>

#include "EmbeddedFirmware.h"
#include "FlashFile.h"

namespace chipbench::testing {

std::vector<std::uint8_t> TestFirmware::applicationArea() const {
    std::vector<std::uint8_t> area(kApplicationSize, 0xFF);
    for (const auto& [address, value] : bytes) {
        // Bytes at or above kApplicationSize are left out here but still appear in intelHex().
        if (address < kApplicationSize) {
            area[address] = value;
        }
    }
    return area;
}

std::uint32_t TestFirmware::applicationCrc32() const {
    return crc32(applicationArea());
}

std::string TestFirmware::intelHex() const {
    return toIntelHex(bytes);
}

void addPattern(TestFirmware& firmware, std::uint32_t address, std::size_t count) {
    // A linear congruential sequence: every page differs, and none is all 0xFF.
    std::uint32_t state = 0x2545F491u ^ address;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // Keeps only the top byte of each state and overwrites any byte already at that address.
        firmware.bytes[address + static_cast<std::uint32_t>(i)] =
            static_cast<std::uint8_t>(state >> 24);
    }
}

TestFirmware checksumApplicationPaddedTo(std::size_t size) {
    TestFirmware firmware;
    const std::vector<std::uint8_t> application = checksumApplicationImage();
    for (std::size_t i = 0; i < application.size(); ++i) {
        firmware.bytes[static_cast<std::uint32_t>(i)] = application[i];
    }
    // A size at or below the application's length adds no filler and does not truncate.
    if (size > application.size()) {
        addPattern(firmware, static_cast<std::uint32_t>(application.size()),
                   size - application.size());
    }
    return firmware;
}

// Uses the same reflected bit-by-bit loop as the checksum application, so the values compare
// directly. An empty input gives 0.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

}  // namespace chipbench::testing
