/*
 * Checks the port list and the manual Send test against pseudo-terminals registered on a made-up
 * machine, so only the ports a test assigns are present. InstantTicks returns one tick per round,
 * so a Send with nothing coming takes exactly kSendTicks rounds.
 */
#include "SendTest.h"

#include <gtest/gtest.h>

#include <thread>

#include "ClockTickSource.h"
#include "PortList.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace kelofw {
namespace {

using platform::testing::PtyPair;

// Every pass is a tick, so a Send with nothing coming ends after its 100 ticks.
class InstantTicks : public TickSource {
public:
    int waitForDataOrTick(platform::WaitHandle) override {
        ++calls;
        return 1;
    }
    int calls = 0;
};

class PortsAndSend : public ::testing::Test {
protected:
    platform::testing::TempConfigHome home;
    PtyPair com3;
    PtyPair com17;
    // A made-up machine without built-in serial ports of its own.
    platform::PortRegistry registry{{}, home.root() + "/machine"};
    UploaderPort port{registry};
    InstantTicks ticks;
    ReplyWait wait{port, ticks};
    testing::RecordingView view;
};

// COM17 lies beyond kHighestListedPort and COM5's device is missing, so COM3 is the only entry,
// and its description includes the device path.
TEST_F(PortsAndSend, PortListHoldsOpenablePortsUpToCom16) {
    registry.assign(3, com3.slavePath());
    registry.assign(17, com17.slavePath());
    registry.assign(5, home.root() + "/unplugged");
    const auto entries = listPorts(port);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].number, 3);
    EXPECT_EQ(entries[0].text, "COM3");
    EXPECT_NE(entries[0].description.find(com3.slavePath()), std::string::npos);
}

// A thread answers as the board. The real clock source lets the wait sleep until the bytes arrive,
// and one read takes only the first 32 of the 40.
TEST_F(PortsAndSend, SendShowsTheFirstPieceOfTheReply) {
    registry.assign(3, com3.slavePath());
    const std::string reply(40, 'r');
    std::vector<std::uint8_t> received;
    std::thread board([&] {
        received = com3.receive(1, 5000);
        com3.send({reply.begin(), reply.end()});  // answers at once, in one piece
    });
    ClockTickSource clock;
    ReplyWait realWait(port, clock);
    runSendTest(port, realWait, view, 3, "a");
    board.join();
    EXPECT_EQ(received, std::vector<std::uint8_t>{'a'});
    EXPECT_EQ(view.response, reply.substr(0, 32));
    EXPECT_EQ(realWait.tickLimit(), 100);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(view.messages.empty());
}

// Empty text writes nothing, so the wait runs all 100 rounds and the response box is replaced by
// the empty reply.
TEST_F(PortsAndSend, SendWithoutAnswerOrPort) {
    registry.assign(3, com3.slavePath());
    view.response = "Response...\r\n";
    runSendTest(port, wait, view, 3, "");  // writes nothing, nothing comes
    EXPECT_EQ(ticks.calls, 100);
    EXPECT_EQ(view.response, "");
    EXPECT_FALSE(port.isOpen());

    // Without a port the call only warns: the round count stays at 100.
    runSendTest(port, wait, view, std::nullopt, "a");
    EXPECT_EQ(view.messages, std::vector<std::string>{"Select a Comm port to be used"});
    EXPECT_EQ(ticks.calls, 100);
}

}  // namespace
}  // namespace kelofw
