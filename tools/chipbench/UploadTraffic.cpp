/*
 * Counts the bytes an upload moves in each direction and the chip's busy time, phase by phase, and
 * turns those counts into lower bounds on the upload's duration. uploadTraffic works on 112 pages
 * of 128 bytes and skips every page that is all 0xFF. uploadFloors sums the phases under three
 * models of the line.
 */
#include "UploadTraffic.h"

#include <algorithm>

namespace chipbench {

namespace {

constexpr std::size_t kPageSize = 128;
constexpr std::size_t kPages = 112;

}  // namespace

std::vector<PhaseTraffic> uploadTraffic(const std::vector<std::uint8_t>& applicationArea,
                                        double pageBusySeconds) {
    // Four one-byte commands go out and 7+3+1+1 bytes come back. The erase costs one busy period
    // per page.
    PhaseTraffic start{"identify and erase", 1 + 1 + 1 + 1, 7 + 3 + 1 + 1,
                       double(kPages) * pageBusySeconds};
    PhaseTraffic program{"program", 0, 0, 0};
    for (std::size_t page = 0; page < kPages; ++page) {
        // applicationArea must hold at least 112 * 128 = 14336 bytes for this walk.
        const auto first = applicationArea.begin() + static_cast<std::ptrdiff_t>(page * kPageSize);
        if (std::all_of(first, first + kPageSize, [](std::uint8_t b) { return b == 0xFF; })) {
            continue;
        }
        // Per page: A plus two address bytes, 64 c/C pairs of two bytes each (256), A plus two
        // again, and m.
        program.toChip += 3 + kPageSize * 2 + 3 + 1;
        program.fromChip += 1 + kPageSize + 1 + 1;
        program.busySeconds += pageBusySeconds;
    }
    PhaseTraffic verify{"verify", 1, 1, 0};  // with "L" before it
    // Every page is read back, blank or not: A plus two address bytes, then 64 one-byte R
    // commands. Each page gets 1 acknowledgement plus 128 data bytes back.
    verify.toChip += kPages * (3 + kPageSize / 2);
    verify.fromChip += kPages * (1 + kPageSize);
    PhaseTraffic lock{"lock", 2, 1, 0};
    return {start, program, verify, lock};
}

UploadFloors uploadFloors(const std::vector<PhaseTraffic>& phases, double byteSeconds) {
    UploadFloors floors;
    std::uint64_t toChip = 0, fromChip = 0;
    double busy = 0;
    for (const PhaseTraffic& phase : phases) {
        toChip += phase.toChip;
        fromChip += phase.fromChip;
        busy += phase.busySeconds;
        // Within a phase the two directions overlap, but busy time adds on top.
        floors.fullDuplexByPhase +=
            double(std::max(phase.toChip, phase.fromChip)) * byteSeconds + phase.busySeconds;
    }
    floors.stopAndWait = double(toChip + fromChip) * byteSeconds + busy;
    // This ignores busy time and phase boundaries, so it is never above the other two floors.
    floors.fullDuplex = double(std::max(toChip, fromChip)) * byteSeconds;
    return floors;
}

}  // namespace chipbench
