// The bytes an upload moves in each direction, phase by phase, and the floors
// they put under its duration at the line rate.
//
// Worked out from the bootloader's command set, not from the uploader's code:
// "S" (7 bytes back), "s" (3), "P", "e", then for each page that is not blank
// "A" + 2, 64 pairs of "c"/"C" + 1 byte each, "A" + 2 again and "m", each with
// a one-byte acknowledgement; "L"; for every one of the 112 pages "A" + 2 and 64
// "R" of two bytes back; "l" + 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chipbench {

struct PhaseTraffic {
    std::string name;
    std::uint64_t toChip = 0;    // bytes the PC sends
    std::uint64_t fromChip = 0;  // bytes the chip answers
    double busySeconds = 0;      // page erases and writes that the line waits for
};

// The phases of an upload of `applicationArea` (the 14336 bytes below the boot section).
std::vector<PhaseTraffic> uploadTraffic(const std::vector<std::uint8_t>& applicationArea,
                                        double pageBusySeconds);

struct UploadFloors {
    double stopAndWait = 0;        // every command and its reply one after the other
    double fullDuplex = 0;         // the busier direction of the whole run
    double fullDuplexByPhase = 0;  // the busier direction of each phase, plus busy times
};

UploadFloors uploadFloors(const std::vector<PhaseTraffic>& phases, double byteSeconds);

}  // namespace chipbench
