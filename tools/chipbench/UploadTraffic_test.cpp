#include "UploadTraffic.h"

#include <gtest/gtest.h>

namespace chipbench {
namespace {

constexpr double kByteSeconds = 10.0 / 19200;

TEST(UploadTraffic, FloorsOfAFirmwareOf101Pages) {
    std::vector<std::uint8_t> area(0x3800, 0xFF);
    for (std::size_t page = 0; page < 101; ++page) {
        area[page * 128 + 127] = 0x00;  // one byte is enough to send the page
    }
    const auto phases = uploadTraffic(area, 0.0045);
    ASSERT_EQ(phases.size(), 4u);
    EXPECT_EQ(phases[1].toChip, 101u * (3 + 256 + 3 + 1));
    EXPECT_EQ(phases[1].fromChip, 101u * (1 + 128 + 1 + 1));
    EXPECT_EQ(phases[2].fromChip, 1 + 112u * (1 + 128));

    const UploadFloors floors = uploadFloors(phases, kByteSeconds);
    // 34074 bytes towards the chip are the busier direction over the whole run.
    EXPECT_NEAR(floors.fullDuplex, 34074 * kByteSeconds, 1e-9);
    EXPECT_NEAR(floors.stopAndWait, (34074 + 27693) * kByteSeconds + 213 * 0.0045, 1e-9);
    // Programming is busiest towards the chip, the read-back towards the PC.
    EXPECT_NEAR(floors.fullDuplexByPhase, (12 + 26563 + 14449 + 2) * kByteSeconds + 213 * 0.0045,
                1e-9);
}

}  // namespace
}  // namespace chipbench
