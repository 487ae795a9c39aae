#include "ReplyWait.h"

#include <gtest/gtest.h>
#include <poll.h>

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
// ends after exactly `ticklimit` passes.
class CountingTicks : public TickSource {
public:
    int waitForDataOrTick(int fd) override {
        ++calls;
        if (onCall) {
            onCall();
        }
        pollfd pfd{fd, POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0 ? 0 : 1;
    }
    int calls = 0;
    std::function<void()> onCall;
};

std::vector<std::uint8_t> bytesOf(const Bytes& text) {
    return {text.begin(), text.end()};
}

class SerialLayer : public ::testing::Test {
protected:
    SerialLayer() {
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

TEST_F(SerialLayer, PortexistsOnlyForPresentOpenablePorts) {
    EXPECT_TRUE(port.portexists(3));
    EXPECT_FALSE(port.portexists(4));  // no such number
    EXPECT_FALSE(port.portexists(5));  // a number whose device is missing
    EXPECT_FALSE(port.isOpen());
    // Nothing was left open: an exclusive open still succeeds.
    port.portopen(3, 19200);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(SerialLayer, NoDeviceWaitRunsToItsTickLimitWithNothing) {
    port.portopen(5, 19200);  // no message, no handle
    EXPECT_FALSE(port.isOpen());
    port.portwrite("S");
    wait.setTicklimit(20);
    wait.RxWait(7);
    EXPECT_EQ(wait.tickcount(), 20);
    EXPECT_EQ(ticks.calls, 20);
    EXPECT_TRUE(wait.rxbuffer().empty());
    wait.RxWait(1);
    EXPECT_EQ(wait.ticklimit(), 20) << "the limit stays until a caller sets it";
}

TEST_F(SerialLayer, ReplyLongerThanAwaitedStaysWhole) {
    port.portopen(3, 19200);
    wait.setTicklimit(20);
    pty.send(bytesOf("KELOINT!!"));
    wait.RxWait(7);
    EXPECT_EQ(wait.rxbuffer(), "KELOINT!!");
}

TEST_F(SerialLayer, OneReadTakesAtMost32Bytes) {
    port.portopen(3, 19200);
    wait.setTicklimit(20);
    Bytes forty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back(static_cast<char>('A' + i % 26));
    }
    pty.send(bytesOf(forty));
    wait.RxWait(1);
    EXPECT_EQ(wait.rxbuffer(), forty.substr(0, 32));
    wait.RxWait(8);
    EXPECT_EQ(wait.rxbuffer(), forty.substr(32));
    pty.send(bytesOf(forty));
    wait.RxWait(40);
    EXPECT_EQ(wait.rxbuffer(), forty);
}

TEST_F(SerialLayer, EveryByteValueTravelsUnchangedBothWays) {
    port.portopen(3, 19200);
    Bytes all;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    port.portwrite(all);
    EXPECT_EQ(pty.receive(256, 5000), bytesOf(all));
    pty.send(bytesOf(all));
    wait.setTicklimit(20);
    wait.RxWait(256);
    EXPECT_EQ(wait.rxbuffer(), all);
}

TEST_F(SerialLayer, OpenStartsWithNothingReceived) {
    pty.send(bytesOf("\rKELOINT"));  // came while no one had the port open
    port.portopen(3, 19200);
    wait.setTicklimit(20);
    wait.RxWait(1);
    EXPECT_TRUE(wait.rxbuffer().empty());
    pty.send(bytesOf("\r"));
    wait.RxWait(1);
    EXPECT_EQ(wait.rxbuffer(), "\r");
}

TEST_F(SerialLayer, SecondOpenClosesTheFirstHandle) {
    port.portopen(3, 19200);
    port.portopen(3, 19200);  // would fail on the lock if the first were still held
    ASSERT_TRUE(port.isOpen());
    port.portwrite("P");
    EXPECT_EQ(pty.receive(1, 5000), bytesOf("P"));
    port.portclosehandle();
    EXPECT_FALSE(port.isOpen());
    port.portclosehandle();  // closing twice does nothing
}

TEST_F(SerialLayer, VanishedPortEndsTheWaitWithoutSpinning) {
    port.portopen(3, 19200);
    wait.setTicklimit(20);
    pty.hangUp();
    wait.RxWait(1);
    EXPECT_TRUE(port.isGone());
    EXPECT_LE(ticks.calls, 1);
    EXPECT_TRUE(wait.rxbuffer().empty());
    port.portwrite("S");  // goes nowhere, reports nothing
}

TEST_F(SerialLayer, InterruptEndsTheWaitAndEveryLaterOne) {
    port.portopen(3, 19200);
    wait.setTicklimit(20);
    ticks.onCall = [this] {
        if (ticks.calls == 3) {
            wait.interrupt();
        }
    };
    wait.RxWait(1);
    EXPECT_EQ(ticks.calls, 3);
    wait.RxWait(1);
    EXPECT_EQ(ticks.calls, 3);
    wait.clearInterrupt();
    wait.RxWait(1);
    EXPECT_EQ(ticks.calls, 23);
}

TEST_F(SerialLayer, TickCountStopsAtItsMaximum) {
    for (int i = 0; i < 40000; ++i) {
        wait.tick();
    }
    EXPECT_EQ(wait.tickcount(), 32767);
}

TEST(ClockTicks, WaitLastsAtLeastItsWholeTicksLessOne) {
    TempConfigHome home;
    platform::PortRegistry registry;
    UploaderPort port(registry);
    ClockTickSource ticks;
    ReplyWait wait(port, ticks);
    wait.setTicklimit(3);
    const auto start = std::chrono::steady_clock::now();
    wait.RxWait(1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(wait.tickcount(), 3);
    EXPECT_GE(took, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace kelofw
