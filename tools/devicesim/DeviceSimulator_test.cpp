/*
 * Tests the simulator end to end: each case starts a DeviceSimulator, opens its slave path with a
 * Client configured like a serial port, writes request bytes and reads the answer on the same
 * line. Requests come from frame(), a zeroed frame with only a code at byte 2, and emptyLog()
 * turns off the seeded event log so the device starts bare. Every wait is bounded by kWaitMs,
 * through the simulator's waitForRequests or waitForDiscards or the client's quiet-timed receive,
 * so a missing answer fails the test instead of hanging it.
 */
#include "DeviceSimulator.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "PortRegistry.h"
#include "SerialPort.h"
#include "testing/TempConfigHome.h"

namespace devicesim {
namespace {

// Used both as the simulator's wait timeout and as the client's quiet time, so a receive that gets
// too few bytes takes this long before it returns.
constexpr int kWaitMs = 5000;

// The program's side of the line, opened as any serial port.
class Client {
public:
    explicit Client(const std::string& path) {
        EXPECT_TRUE(m_port.open(path).ok());
        EXPECT_TRUE(m_port.configure({2400, 8, platform::Parity::None, 2}).ok());
    }

    void send(const std::vector<std::uint8_t>& bytes) {
        EXPECT_TRUE(m_port.write(bytes.data(), bytes.size()).ok());
    }

    // Reads until `count` bytes came or the line stayed quiet for `quietMs`.
    std::vector<std::uint8_t> receive(std::size_t count, int quietMs = kWaitMs) {
        std::vector<std::uint8_t> bytes;
        // Stops once `count` bytes are in or waitReadable reports no data in time; the result is
        // then shorter than `count`, which the tests catch by checking its size.
        while (bytes.size() < count && m_port.waitReadable(quietMs).ok()) {
            std::uint8_t buffer[64];
            // Capped at the bytes still wanted as well as the buffer, so the bytes of a following
            // answer stay unread for the next receive.
            const auto result = m_port.read(buffer, std::min(sizeof buffer, count - bytes.size()));
            bytes.insert(bytes.end(), buffer, buffer + result.bytes);
        }
        return bytes;
    }

    platform::SerialPort& port() { return m_port; }

private:
    platform::SerialPort m_port;
};

std::vector<std::uint8_t> frame(std::uint8_t code) {
    // Byte 2 is the one the replies echo back, which the tests check as reply[2].
    std::vector<std::uint8_t> bytes(kFrameSize, 0);
    bytes[2] = code;
    return bytes;
}

DeviceSimulator::Options emptyLog() {
    DeviceSimulator::Options options;
    options.seedLog = false;
    return options;
}

TEST(DeviceSimulator, AnswersARequestOnItsPseudoTerminal) {
    DeviceSimulator sim(emptyLog());
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Set through withDevice before the request, so the answer already carries it; the test
    // expects it at byte 7 of the reply.
    sim.withDevice([](DeviceModel& device) { device.status = 0x81; });
    Client client(sim.slavePath());
    client.send(frame(1));
    const auto reply = client.receive(kFrameSize);
    ASSERT_EQ(reply.size(), kFrameSize);
    EXPECT_EQ(reply[2], 1);
    EXPECT_EQ(reply[7], 0x81);
    ASSERT_EQ(sim.requestCount(), 1u);
    EXPECT_EQ(sim.receivedRequests()[0][2], 1);
    EXPECT_EQ(sim.lastAnswerSize(), kFrameSize);
}

TEST(DeviceSimulator, AFragmentIsDroppedAtTheGapAndTheNextRequestFramesAfresh) {
    DeviceSimulator sim(emptyLog());
    Client client(sim.slavePath());
    client.send({0, 0, 7, 1, 2});
    // Waiting for the discard matters: had the frame followed within the gap, its first seven
    // bytes would have completed the five-byte fragment into one twelve-byte request.
    ASSERT_TRUE(sim.waitForDiscards(1, kWaitMs));
    client.send(frame(19));
    const auto reply = client.receive(kFrameSize);
    ASSERT_EQ(reply.size(), kFrameSize);
    EXPECT_EQ(reply[2], 19);
    const auto requests = sim.receivedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(requests[0].begin(), requests[0].end()), frame(19));
}

TEST(DeviceSimulator, RequestsSentBackToBackAreEachAnswered) {
    DeviceSimulator sim(emptyLog());
    Client client(sim.slavePath());
    std::vector<std::uint8_t> burst;
    // Thirty-six bytes in one write with no gap; the simulator must split them by count, so the
    // codes come back at offsets 2, 14 and 26 (2 plus 12 per frame).
    for (const std::uint8_t code : {1, 15, 17}) {
        const auto bytes = frame(code);
        burst.insert(burst.end(), bytes.begin(), bytes.end());
    }
    client.send(burst);
    ASSERT_TRUE(sim.waitForRequests(3, kWaitMs));
    const auto replies = client.receive(3 * kFrameSize);
    ASSERT_EQ(replies.size(), 3 * kFrameSize);
    EXPECT_EQ(replies[2], 1);
    EXPECT_EQ(replies[14], 15);
    EXPECT_EQ(replies[26], 17);
}

TEST(DeviceSimulator, SilenceSendsNothingButCountsTheRequest) {
    DeviceSimulator sim(emptyLog());
    sim.withDevice([](DeviceModel& device) { device.setFault(Fault::Silence, 1); });
    Client client(sim.slavePath());
    client.send(frame(1));
    // A silent request still counts as handled, so lastAnswerSize is already settled when this
    // returns.
    ASSERT_TRUE(sim.waitForRequests(1, kWaitMs));
    EXPECT_EQ(sim.lastAnswerSize(), 0u);
    client.send(frame(1));
    EXPECT_EQ(client.receive(kFrameSize).size(), kFrameSize);
}

TEST(DeviceSimulator, TheLineSurvivesTheProgramClosingAndReopeningIt) {
    DeviceSimulator sim(emptyLog());
    {
        Client first(sim.slavePath());
        first.send(frame(1));
        EXPECT_EQ(first.receive(kFrameSize).size(), kFrameSize);
    }
    Client second(sim.slavePath());
    second.send(frame(19));
    const auto reply = second.receive(kFrameSize);
    ASSERT_EQ(reply.size(), kFrameSize);
    EXPECT_EQ(reply[2], 19);
}

TEST(DeviceSimulator, RegistersItsComNumberAndReleasesItAtTheEnd) {
    platform::testing::TempConfigHome home;
    {
        DeviceSimulator sim(emptyLog());
        ASSERT_TRUE(sim.registerAs(7));
        platform::PortRegistry registry;
        registry.refresh();
        EXPECT_EQ(registry.pathOf(7), sim.slavePath());
        // Registering again under another number gives the first one back, so COM7 no longer names
        // the line.
        ASSERT_TRUE(sim.registerAs(8));
        registry.refresh();
        EXPECT_FALSE(registry.pathOf(7));
        EXPECT_EQ(registry.pathOf(8), sim.slavePath());
    }
    // The simulator's scope has ended, so its number must be back as it was.
    platform::PortRegistry registry;
    registry.refresh();
    EXPECT_FALSE(registry.pathOf(8));
}

TEST(DeviceSimulator, HangingUpShowsOnTheProgramsSide) {
    DeviceSimulator sim(emptyLog());
    Client client(sim.slavePath());
    sim.hangUp();
    EXPECT_TRUE(sim.hungUp());
    std::uint8_t byte = 0;
    EXPECT_EQ(client.port().read(&byte, 1).status, platform::SerialStatus::Gone);
}

}  // namespace
}  // namespace devicesim
