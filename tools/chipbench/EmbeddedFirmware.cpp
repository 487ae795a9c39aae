/*
 * Hands out copies of the firmware images linked into the program, each given as a byte array
 * paired with a separate size: a bootloader chosen by board name, and the checksum test
 * application.
 */
#include "EmbeddedFirmware.h"

namespace chipbench::firmware {
// These are declared without bounds, so the length of each array comes only from the size constant
// that follows it.
extern const std::uint8_t kInterfaceBootloader[];
extern const std::size_t kInterfaceBootloaderSize;
extern const std::uint8_t kPowerBootloader[];
extern const std::size_t kPowerBootloaderSize;
extern const std::uint8_t kChecksumApplication[];
extern const std::size_t kChecksumApplicationSize;
}  // namespace chipbench::firmware

namespace chipbench {

std::vector<std::uint8_t> bootloaderImage(const std::string& board) {
    using namespace firmware;
    // Board names match exactly and case-sensitively. Any other name, including an empty one, gets
    // an empty vector.
    if (board == "KELOINT") {
        return {kInterfaceBootloader, kInterfaceBootloader + kInterfaceBootloaderSize};
    }
    if (board == "KELOPWR") {
        return {kPowerBootloader, kPowerBootloader + kPowerBootloaderSize};
    }
    return {};
}

std::vector<std::uint8_t> checksumApplicationImage() {
    using namespace firmware;
    return {kChecksumApplication, kChecksumApplication + kChecksumApplicationSize};
}

}  // namespace chipbench
