// The firmware built for the chip bench with avr-gcc, embedded in the programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chipbench {

// The bootloader for "KELOINT" or "KELOPWR", as it lies in the boot section
// (from 0x3800 on). Empty for an unknown board.
std::vector<std::uint8_t> bootloaderImage(const std::string& board);
// The checksum test application, as it lies from 0 on.
std::vector<std::uint8_t> checksumApplicationImage();

}  // namespace chipbench
