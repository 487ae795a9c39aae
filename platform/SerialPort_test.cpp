/*
 * Tests SerialPort against a pseudo-terminal pair, with the test side sending and receiving
 * through PtyPair and the code under test holding the slave path. Each fixture test starts with
 * the port opened and configured at 19200 baud, 8 data bits, no parity and 1 stop bit. Reads go
 * through readBytes, which polls waitReadable and read until enough bytes come. The tests cover
 * byte transparency, non-blocking empty reads, purging, line settings seen through termios,
 * exclusive opening, writes that cannot drain, a hang-up that stays latched until close, and
 * probing of paths.
 */
#include "SerialPort.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <numeric>
#include <vector>

#include "MonotonicClock.h"
#include "testing/PtyPair.h"

namespace platform {
namespace {

using testing::PtyPair;

// Reads until `count` bytes came or a generous deadline passed.
std::vector<std::uint8_t> readBytes(SerialPort& port, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    // Five seconds from now; each pass waits at most 100 ms, so a slow pty still delivers without
    // the test hanging.
    const std::uint64_t deadline = millisecondClockWithoutWrap() + 5000;
    while (bytes.size() < count && millisecondClockWithoutWrap() < deadline) {
        // A NoData wait just loops again; Gone ends the loop at once instead of spinning until the
        // deadline.
        if (port.waitReadable(100).status == SerialStatus::Gone) {
            break;
        }
        std::uint8_t buffer[64];
        const SerialResult result = port.read(buffer, sizeof buffer);
        // An empty read reports 0 bytes, so it appends nothing.
        bytes.insert(bytes.end(), buffer, buffer + result.bytes);
    }
    return bytes;
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp skips the test body when the port cannot be opened or configured.
        ASSERT_TRUE(port.open(pty.slavePath()).ok());
        ASSERT_TRUE(port.configure({19200, 8, Parity::None, 1}).ok());
    }

    PtyPair pty;
    SerialPort port;
};

TEST_F(SerialPortTest, EveryByteValueTravelsUnchangedBothWays) {
    std::vector<std::uint8_t> all(256);
    // Fills 0 through 255, each byte value once, so any translated or dropped control byte shows
    // as a mismatch.
    std::iota(all.begin(), all.end(), 0);

    pty.send(all);
    EXPECT_EQ(readBytes(port, all.size()), all);

    const SerialResult written = port.write(all.data(), all.size());
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.bytes, all.size());
    EXPECT_EQ(pty.receive(all.size(), 5000), all);
}

TEST_F(SerialPortTest, EmptyQueueReadsAsNoDataWithoutWaiting) {
    std::uint8_t buffer[32];
    const std::uint64_t before = millisecondClockWithoutWrap();
    const SerialResult result = port.read(buffer, sizeof buffer);
    EXPECT_EQ(result.status, SerialStatus::NoData);
    EXPECT_EQ(result.bytes, 0u);
    // Under a second shows that read returns at once rather than waiting for data.
    EXPECT_LT(millisecondClockWithoutWrap() - before, 1000u);
    EXPECT_EQ(port.waitReadable(20).status, SerialStatus::NoData);
}

TEST_F(SerialPortTest, ReadTakesAtMostWhatIsAskedAndLeavesTheRest) {
    pty.send(std::vector<std::uint8_t>(40, 0x55));
    ASSERT_EQ(port.waitReadable(5000).status, SerialStatus::Ok);
    std::vector<std::uint8_t> first = readBytes(port, 1);
    ASSERT_FALSE(first.empty());
    // The first call may already have taken all 40 bytes, since it reads up to 64; then count is 0
    // and nothing more is read. The sum must be exactly 40: nothing lost, nothing doubled.
    std::vector<std::uint8_t> rest = readBytes(port, 40 - first.size());
    EXPECT_EQ(first.size() + rest.size(), 40u);
}

TEST_F(SerialPortTest, PurgeDiscardsWhatWaits) {
    pty.send({1, 2, 3});
    ASSERT_EQ(port.waitReadable(5000).status, SerialStatus::Ok);
    EXPECT_TRUE(port.purgeInput().ok());
    EXPECT_TRUE(port.purgeOutput().ok());
    std::uint8_t buffer[8];
    // The three bytes that were waiting are gone.
    EXPECT_EQ(port.read(buffer, sizeof buffer).status, SerialStatus::NoData);

    pty.send({4});
    // The port still delivers new bytes after a purge.
    EXPECT_EQ(readBytes(port, 1), (std::vector<std::uint8_t>{4}));
}

TEST_F(SerialPortTest, LineSettingsReachTheDriver) {
    ASSERT_TRUE(port.configure({2400, 8, Parity::None, 2}).ok());
    termios tio{};
    // On this platform the wait handle is the file descriptor, so termios reads the settings the
    // driver holds.
    ASSERT_EQ(::tcgetattr(static_cast<int>(port.waitHandle().native()), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B2400));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_cflag & (PARENB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

    // 12345 is not a standard rate and is refused.
    EXPECT_FALSE(port.configure({12345, 8, Parity::None, 1}).ok());
    // A pseudo-terminal takes a break request as done.
    EXPECT_TRUE(port.setBreak(true).ok());
    EXPECT_TRUE(port.setBreak(false).ok());
}

TEST_F(SerialPortTest, SecondOpenIsRefusedUntilTheFirstCloses) {
    SerialPort second;
    const SerialResult refused = second.open(pty.slavePath());
    // The first port still holds the device, so opening it again is refused with a message.
    EXPECT_EQ(refused.status, SerialStatus::Failed);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(second.isOpen());

    port.close();
    EXPECT_TRUE(second.open(pty.slavePath()).ok());
}

TEST_F(SerialPortTest, WriteThatCannotDrainFailsInsteadOfHanging) {
    // Nobody reads the other end: the queues fill and stay full.
    const std::vector<std::uint8_t> flood(1 << 20, 0x5A);
    const SerialResult result = port.write(flood.data(), flood.size());
    EXPECT_EQ(result.status, SerialStatus::Failed);
    // The write reports how far it got before failing.
    EXPECT_LT(result.bytes, flood.size());
    EXPECT_FALSE(result.error.empty());
}

TEST_F(SerialPortTest, VanishedPeerIsReportedAndLatched) {
    pty.hangUp();
    std::uint8_t buffer[8];
    const std::uint8_t byte = 0x41;
    EXPECT_EQ(port.waitReadable(1000).status, SerialStatus::Gone);
    EXPECT_EQ(port.read(buffer, sizeof buffer).status, SerialStatus::Gone);
    EXPECT_EQ(port.write(&byte, 1).status, SerialStatus::Gone);
    EXPECT_EQ(port.purgeOutput().status, SerialStatus::Gone);
    EXPECT_TRUE(port.isGone());

    // close clears the Gone latch; the next read then fails only because the port is not open.
    port.close();
    EXPECT_FALSE(port.isGone());
    EXPECT_EQ(port.read(buffer, sizeof buffer).status, SerialStatus::Failed);
}

TEST(SerialPort, ProbeAndOpenOfMissingDevices) {
    PtyPair pty;
    EXPECT_TRUE(SerialPort::probe(pty.slavePath()));
    EXPECT_FALSE(SerialPort::probe("/dev/no-such-serial-port"));
    EXPECT_FALSE(SerialPort::probe(""));
    EXPECT_FALSE(SerialPort::probe("/etc/passwd"));  // a file, not a device

    SerialPort holder;  // a port in use by another program still exists
    ASSERT_TRUE(holder.open(pty.slavePath()).ok());
    EXPECT_TRUE(SerialPort::probe(pty.slavePath()));

    SerialPort port;
    const SerialResult result = port.open("/dev/no-such-serial-port");
    EXPECT_EQ(result.status, SerialStatus::Failed);
    EXPECT_FALSE(result.error.empty());
    // A port whose open failed refuses writes.
    EXPECT_EQ(port.write(reinterpret_cast<const std::uint8_t*>("x"), 1).status,
              SerialStatus::Failed);
}

}  // namespace
}  // namespace platform
