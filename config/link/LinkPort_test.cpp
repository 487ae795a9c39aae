/*
 * Runs LinkPort against a pseudo-terminal pair. The fixture maps registry number 3 to the pty's
 * slave end before each test. Tests then open the port by number, inspect the line's termios
 * settings through the native handle, and exchange bytes with the master end. Hang-up, missing
 * entries and a regular file posing as a line cover the failure paths.
 */
#include "LinkPort.h"

#include <poll.h>
#include <termios.h>

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "PortRegistry.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"

namespace devicelink {
namespace {

using platform::testing::PtyPair;
using platform::testing::TempConfigHome;

class LinkPortTest : public ::testing::Test {
protected:
    // Written through a default-constructed registry, the same default file that a LinkPort built
    // with no path reads when it opens.
    void SetUp() override { ASSERT_TRUE(platform::PortRegistry().assign(3, line.slavePath())); }

    // Waits until the port has a byte to read; the test then reads without waiting.
    static bool readable(const LinkPort& port) {
        // Read calls never wait, so the tests use poll on the native handle to sleep until data
        // arrives, giving up after 5000 ms.
        pollfd pfd{static_cast<int>(port.waitHandle().native()), POLLIN, 0};
        return ::poll(&pfd, 1, 5000) == 1;
    }

    TempConfigHome home;
    PtyPair line;
};

TEST_F(LinkPortTest, OpensTheLineTheRegistryNamesForTheNumber) {
    LinkPort port;
    ASSERT_TRUE(port.open(3));
    EXPECT_EQ(port.handle(), LinkPort::Handle::Open);
    EXPECT_EQ(port.devicePath(), line.slavePath());
}

// The values 0, 10 and -1 fail the range check before any lookup; 10 fails even though it is
// registered to a working line. Number 5 has no entry, and number 1 names a path that cannot be
// opened. Every case must leave the Failed handle.
TEST_F(LinkPortTest, OnlyNumbersOneToNineNameAPort) {
    platform::PortRegistry registry;
    ASSERT_TRUE(registry.assign(10, line.slavePath()));
    ASSERT_TRUE(registry.assign(1, "/dev/nonexistent-kelo-port"));
    for (const int number : {0, 10, -1, 5, 1}) {
        LinkPort port;
        EXPECT_FALSE(port.open(number)) << number;
        EXPECT_EQ(port.handle(), LinkPort::Handle::Failed) << number;
    }
}

// While the first port holds the line, a second open of the same number fails; once the first
// closes, the second port's next open succeeds.
TEST_F(LinkPortTest, APortHeldByAnotherUserDoesNotOpen) {
    LinkPort first;
    ASSERT_TRUE(first.open(3));
    LinkPort second;
    EXPECT_FALSE(second.open(3));
    EXPECT_EQ(second.handle(), LinkPort::Handle::Failed);
    // Released, the line opens again.
    first.close();
    EXPECT_TRUE(second.open(3));
}

TEST_F(LinkPortTest, ConfigureGivesTwentyFourHundredBaudEightBitsTwoStopBitsNoFlowControl) {
    LinkPort port;
    ASSERT_TRUE(port.open(3));
    ASSERT_TRUE(port.configure());
    termios tio{};
    // The settings are read back from the open descriptor, not from anything LinkPort reports.
    ASSERT_EQ(::tcgetattr(static_cast<int>(port.waitHandle().native()), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B2400);
    EXPECT_EQ(::cfgetispeed(&tio), B2400);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_cflag & PARENB, 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
}

// A plain file opens but cannot take line settings, so configure must release it (handle None,
// wait handle invalid) and leave it openable again.
TEST_F(LinkPortTest, ALineThatCannotBeConfiguredIsReleased) {
    const std::string notALine = home.root() + "/not-a-serial-line";
    std::ofstream(notALine) << "x";
    ASSERT_TRUE(platform::PortRegistry().assign(6, notALine));
    LinkPort port;
    ASSERT_TRUE(port.open(6));
    EXPECT_FALSE(port.configure());
    EXPECT_EQ(port.handle(), LinkPort::Handle::None);
    EXPECT_FALSE(port.waitHandle().valid());
    // Nothing of ours holds it, so the next attempt opens it again.
    EXPECT_TRUE(port.open(6));
}

// The byte values 0x00, 0xFF and 0x7F must each come back distinct from kNoData (0xFF00). An empty
// read must also return well within 500 ms.
TEST_F(LinkPortTest, ReadByteNeverWaitsAndTellsNoDataFromEveryByteValue) {
    LinkPort port;
    ASSERT_TRUE(port.open(3));
    ASSERT_TRUE(port.configure());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.readByte(), kNoData);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    line.send({0x00, 0xFF, 0x7F});
    ASSERT_TRUE(readable(port));
    std::vector<int> bytes;
    // The pty may deliver the three bytes piecemeal, so the loop polls before each of the first
    // three reads; the fourth read finds nothing and ends the loop.
    for (int value = port.readByte(); value != kNoData; value = port.readByte()) {
        bytes.push_back(value);
        if (bytes.size() < 3) {
            ASSERT_TRUE(readable(port));
        }
    }
    EXPECT_EQ(bytes, (std::vector<int>{0x00, 0xFF, 0x7F}));
}

TEST_F(LinkPortTest, WriteFrameSendsTheLowByteOfEachValueInOrder) {
    LinkPort port;
    ASSERT_TRUE(port.open(3));
    ASSERT_TRUE(port.configure());
    // The low-byte trace: 0x141 gives 0x41, 0x100 gives 0x00, and -1 masked with 0xFF gives 0xFF.
    const Frame frame = {0, 0, 0x141, 1, 2, 3, 0xFF, 0x100, 8, 9, 10, -1};
    port.writeFrame(frame);
    EXPECT_EQ(line.receive(12, 5000),
              (std::vector<std::uint8_t>{0, 0, 0x41, 1, 2, 3, 0xFF, 0x00, 8, 9, 10, 0xFF}));
}

TEST_F(LinkPortTest, PurgeReceiveDropsWhatWaits) {
    LinkPort port;
    ASSERT_TRUE(port.open(3));
    ASSERT_TRUE(port.configure());
    line.send({1, 2, 3});
    ASSERT_TRUE(readable(port));
    EXPECT_TRUE(port.purgeReceive());
    EXPECT_TRUE(port.purgeTransmit());
    EXPECT_EQ(port.readByte(), kNoData);
}

// Five repetitions check the millisecond rounding in sendBreak; each break must measure at least 6
// ms on the steady clock.
TEST_F(LinkPortTest, SendBreakLastsAtLeastSixMilliseconds) {
    LinkPort port;
    ASSERT_TRUE(port.open(3));
    ASSERT_TRUE(port.configure());
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        port.sendBreak();
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6));
    }
}

// The first half checks a port that was never opened; the second checks one whose line is hung up
// at the master end after a successful open and configure.
TEST_F(LinkPortTest, ClosedOrVanishedPortFailsEveryOperation) {
    LinkPort never;
    never.close();  // nothing held: nothing to release
    EXPECT_EQ(never.handle(), LinkPort::Handle::None);
    EXPECT_EQ(never.readByte(), kNoData);
    EXPECT_FALSE(never.writeByte(1));
    EXPECT_FALSE(never.purgeTransmit());
    EXPECT_FALSE(never.purgeReceive());

    LinkPort port;
    ASSERT_TRUE(port.open(3));
    ASSERT_TRUE(port.configure());
    line.hangUp();
    EXPECT_EQ(port.readByte(), kNoData);
    EXPECT_FALSE(port.purgeTransmit());
    port.close();
    EXPECT_EQ(port.handle(), LinkPort::Handle::None);
}

}  // namespace
}  // namespace devicelink
