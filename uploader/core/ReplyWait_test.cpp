/*
 * GoogleTest checks of UploaderPort and ReplyWait over a pseudo-terminal pair whose slave side is
 * registered as COM3. In the SerialLayer fixture, COM5 names a path that does not exist and COM4
 * is not assigned, so the present, missing and unknown cases all run. CountingTicks makes each
 * round of a wait one tick unless data is already waiting, so the expected counts of calls equal
 * the rounds a wait took. The last case uses the real clock to check how long a timed-out wait
 * lasts.
 */
#include "ReplyWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "ClockTickSource.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"

namespace kelofw {
namespace {

using platform::testing::PtyPair;
using platform::testing::TempConfigHome;

// Every pass is one tick, after a look at the port: a wait with nothing coming
// ends after exactly `tickLimit` passes.
class CountingTicks : public TickSource {
public:
    // Polls the port with an empty timeout: no tick when data is ready, one when not.
    int waitForDataOrTick(platform::WaitHandle port) override {
        ++calls;
        if (onCall) {
            onCall();
        }
        return platform::waitForHandle(port, {}) ? 0 : 1;
    }
    int calls = 0;
    std::function<void()> onCall;
};

// PtyPair takes and returns byte vectors.
std::vector<std::uint8_t> bytesOf(const Bytes& text) {
    return {text.begin(), text.end()};
}

class SerialLayer : public ::testing::Test {
protected:
    SerialLayer() {
        // COM3 reaches the pty, COM5 has a missing device and COM4 is unassigned.
        registry.assign(3, pty.slavePath());
        registry.assign(5, home.root() + "/no-such-device");
    }

    TempConfigHome home;
    PtyPair pty;
    platform::PortRegistry registry;
    UploaderPort port{registry};
    CountingTicks ticks;
    ReplyWait wait{port, ticks};
};

TEST_F(SerialLayer, PortExistsOnlyForPresentOpenablePorts) {
    EXPECT_TRUE(port.portExists(3));
    EXPECT_FALSE(port.portExists(4));  // no such number
    EXPECT_FALSE(port.portExists(5));  // a number whose device is missing
    EXPECT_FALSE(port.isOpen());
    // Nothing was left open: an exclusive open still succeeds.
    port.openPort(3, 19200);
    EXPECT_TRUE(port.isOpen());
}

// With no handle, no data can arrive and nothing vanishes, so the wait runs exactly 20 rounds; the
// write to the unopened port reports nothing.
TEST_F(SerialLayer, NoDeviceWaitRunsToItsTickLimitWithNothing) {
    port.openPort(5, 19200);  // no message, no handle
    EXPECT_FALSE(port.isOpen());
    port.writeBytes("S");
    wait.setTickLimit(20);
    wait.waitForReply(7);
    EXPECT_EQ(wait.ticksWaited(), 20);
    EXPECT_EQ(ticks.calls, 20);
    EXPECT_TRUE(wait.replyBytes().empty());
    wait.waitForReply(1);
    EXPECT_EQ(wait.tickLimit(), 20) << "the limit stays until a caller sets it";
}

// All nine bytes come in one read, though only seven were awaited, and none are dropped.
TEST_F(SerialLayer, ReplyLongerThanAwaitedStaysWhole) {
    port.openPort(3, 19200);
    wait.setTickLimit(20);
    pty.send(bytesOf("KELOINT!!"));
    wait.waitForReply(7);
    EXPECT_EQ(wait.replyBytes(), "KELOINT!!");
}

// The first wait ends after one read of 32 bytes; the other 8 stay in the port for the next wait,
// and 40 bytes take two reads.
TEST_F(SerialLayer, OneReadTakesAtMost32Bytes) {
    port.openPort(3, 19200);
    wait.setTickLimit(20);
    Bytes forty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back(static_cast<char>('A' + i % 26));
    }
    pty.send(bytesOf(forty));
    wait.waitForReply(1);
    EXPECT_EQ(wait.replyBytes(), forty.substr(0, 32));
    wait.waitForReply(8);
    EXPECT_EQ(wait.replyBytes(), forty.substr(32));
    pty.send(bytesOf(forty));
    wait.waitForReply(40);
    EXPECT_EQ(wait.replyBytes(), forty);
}

TEST_F(SerialLayer, EveryByteValueTravelsUnchangedBothWays) {
    port.openPort(3, 19200);
    Bytes all;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    port.writeBytes(all);
    EXPECT_EQ(pty.receive(256, 5000), bytesOf(all));
    pty.send(bytesOf(all));
    wait.setTickLimit(20);
    wait.waitForReply(256);
    EXPECT_EQ(wait.replyBytes(), all);
}

// Bytes sent before the open are discarded by it.
TEST_F(SerialLayer, OpenStartsWithNothingReceived) {
    pty.send(bytesOf("\rKELOINT"));  // came while no one had the port open
    port.openPort(3, 19200);
    wait.setTickLimit(20);
    wait.waitForReply(1);
    EXPECT_TRUE(wait.replyBytes().empty());
    pty.send(bytesOf("\r"));
    wait.waitForReply(1);
    EXPECT_EQ(wait.replyBytes(), "\r");
}

TEST_F(SerialLayer, SecondOpenClosesTheFirstHandle) {
    port.openPort(3, 19200);
    port.openPort(3, 19200);  // would fail on the lock if the first were still held
    ASSERT_TRUE(port.isOpen());
    port.writeBytes("P");
    EXPECT_EQ(pty.receive(1, 5000), bytesOf("P"));
    port.closePort();
    EXPECT_FALSE(port.isOpen());
    port.closePort();  // closing twice does nothing
}

// After the hang-up the port reports itself gone, so the loop ends after at most one round instead
// of running to the limit.
TEST_F(SerialLayer, VanishedPortEndsTheWaitWithoutSpinning) {
    port.openPort(3, 19200);
    wait.setTickLimit(20);
    pty.hangUp();
    wait.waitForReply(1);
    EXPECT_TRUE(port.isGone());
    EXPECT_LE(ticks.calls, 1);
    EXPECT_TRUE(wait.replyBytes().empty());
    port.writeBytes("S");  // goes nowhere, reports nothing
}

// The interrupt comes during the third round, which finishes; the next wait does no round at all,
// and after clearInterrupt a full 20 rounds bring the count to 23.
TEST_F(SerialLayer, InterruptEndsTheWaitAndEveryLaterOne) {
    port.openPort(3, 19200);
    wait.setTickLimit(20);
    ticks.onCall = [this] {
        if (ticks.calls == 3) {
            wait.interrupt();
        }
    };
    wait.waitForReply(1);
    EXPECT_EQ(ticks.calls, 3);
    wait.waitForReply(1);
    EXPECT_EQ(ticks.calls, 3);
    wait.clearInterrupt();
    wait.waitForReply(1);
    EXPECT_EQ(ticks.calls, 23);
}

TEST_F(SerialLayer, TicksWaitedStopsAtItsMaximum) {
    for (int i = 0; i < 40000; ++i) {
        wait.tick();
    }
    EXPECT_EQ(wait.ticksWaited(), 32767);
}

// Only 200 ms are expected for three ticks, which allows the first tick to fall due early.
TEST(ClockTicks, WaitLastsAtLeastItsWholeTicksLessOne) {
    TempConfigHome home;
    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    wait.setTickLimit(3);
    const auto start = std::chrono::steady_clock::now();
    wait.waitForReply(1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(wait.ticksWaited(), 3);
    EXPECT_GE(took, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace kelofw
