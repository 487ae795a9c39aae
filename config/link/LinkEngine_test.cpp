// The engine driven tick by tick against the device simulator over a
// pseudo-terminal. Each test decides when a tick happens; after a tick that sent
// a request it waits until the simulator's answer is on the line.
#include "LinkEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "DeviceSimulator.h"
#include "PortRegistry.h"
#include "testing/AnsweredTicks.h"
#include "testing/OtherProgram.h"
#include "testing/PtyPair.h"
#include "testing/TempConfigHome.h"

namespace devicelink {
namespace {

using devicesim::DeviceModel;
using devicesim::DeviceSimulator;
using devicesim::Fault;

constexpr int kCom = 4;
constexpr int kWaitMs = 10000;
constexpr std::uint32_t kBaseTime = 1372680309;  // 12:05:09 UTC on 1 July 2013

// Date and time as the window shows them in UTC, worked out without the code under test.
std::string utcText(std::int64_t t) {
    const time_t seconds = static_cast<time_t>(t);
    tm parts{};
    // gmtime_r breaks the count down in UTC whatever TZ holds, so the expected text never depends
    // on the code under test or on the machine's zone.
    gmtime_r(&seconds, &parts);
    char text[32];
    // Month/day/two-digit year, then hours:minutes:seconds: tm_mon counts from 0, hence the +1,
    // and tm_year counts from 1900, so % 100 leaves the last two digits; the 17 characters and
    // terminator fit the 32-byte buffer.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_year % 100, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string utcDate(std::int64_t t) {
    // The first eight characters are the date alone, e.g. "07/01/13" for kBaseTime.
    return utcText(t).substr(0, 8);
}

std::string liveText(const std::string& revision) {
    // Connect tests expect "1vXX" here until the firmware revision is read, and the simulator's
    // "3v07" after it.
    return "STATUS: Link is live  (Firmware Rev = " + revision + ")";
}

int addressOf(const devicesim::Request& request) {
    // The address goes little-endian in bytes 3 (low) and 4 (high); byte 2 holds the request code,
    // as codesReceived reads it. Bytes 0x20 and 0x03 give 0x0320 = 800.
    return request[3] | request[4] << 8;
}

// The engine's front end: the values it hands over, and the lines of the
// events it is told of, as a window lists them.
class FrontEnd : public RequestValues, public DeviceListener {
public:
    explicit FrontEnd(int port) : port(port) {}
    int portNumber() override { return port; }
    SettingsRecord settingsToWrite() override { return toWrite; }
    // Every event adds its main line and, only when decoding gave one, a detail line. So there are
    // more lines than events by the number of two-line events, as with the 1361 lines for 1360
    // records in the Get All test.
    void eventRead(const LogEvent& event) override {
        lines.push_back(event.decoded.mainLine);
        if (!event.decoded.detailLine.empty()) {
            lines.push_back(event.decoded.detailLine);
        }
    }

    int port;
    // Factory settings until a test changes fields. The engine asks for them when it builds the
    // write, so a field changed after the requests were queued still goes out changed.
    SettingsRecord toWrite = factorySettings();
    std::vector<std::string> lines;
};

// Keeps the test's local time zone at UTC and restores the caller's.
class UtcZone {
public:
    UtcZone() {
        // The previous value is kept in an optional so that an unset TZ is restored as unset, not
        // as an empty string.
        if (const char* tz = std::getenv("TZ")) {
            m_previous = tz;
        }
        // "UTC0" is the POSIX form for UTC with no offset; tzset makes the C library take it at
        // once, so local-time conversions in the engine agree with utcText.
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    ~UtcZone() {
        if (m_previous) {
            setenv("TZ", m_previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_previous;
};

class LinkEngineTest : public ::testing::Test {
protected:
    static DeviceSimulator::Options emptyDevice() {
        DeviceSimulator::Options options;
        // With no seeded log, each test's event count and log pointer come only from what it adds:
        // 200 events leave the pointer at 1200.
        options.seedLog = false;
        // The engine never sends a fragment, so a long gap costs nothing here; it
        // keeps a test run on a busy machine from splitting a request whose
        // writer was descheduled halfway.
        options.gapMilliseconds = 250;
        return options;
    }

    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body when the simulator failed to start or
        // to take the COM number.
        ASSERT_TRUE(sim.ok()) << sim.error();
        ASSERT_TRUE(sim.registerAs(kCom));
        // The listener is added before any tick, so the window hears every event. window is
        // declared before engine, so it is destroyed after it, as listeners must outlive the
        // engine.
        engine.addListener(window);
    }

    // Events at 0, 6, 12, ... with a minute between them; codes 1 and 2 by turns.
    void seedEvents(int count) {
        // Each record takes six bytes of log, so event i sits at address 6 * i and `count` events
        // leave the pointer at 6 * count.
        sim.withDevice([count](DeviceModel& device) {
            for (int i = 0; i < count; ++i) {
                device.addEvent(kBaseTime + 60 * i, i % 2 == 0 ? 1 : 2);
            }
        });
    }

    std::string expectedLine(int index) const {
        // Even indexes get code 1's label and odd ones code 2's, matching seedEvents; the labels
        // carry the padding the decoded lines have.
        const std::string label =
            index % 2 == 0 ? "System Set at             " : "System Unset at           ";
        return "Event = " + label + utcText(kBaseTime + 60 * index);
    }

    void connect(bool fluidCal = false) {
        // The simulator registered in SetUp, so the first connect tick must open the port; the
        // status text is printed when it does not.
        engine.startConnection(fluidCal);
        engine.onConnectTick();
        ASSERT_TRUE(engine.portOpen()) << status();
    }

    // One link tick; when it sent a request, waits for the answer to arrive.
    void tick() { ASSERT_TRUE(testing::tickAndWaitForAnswer(engine, sim, kWaitMs)); }

    // Idle means no reply awaited and nothing queued; only then does a link tick queue a poll
    // cycle of its own.
    bool idle() const { return engine.replyWait() == 0 && engine.commands().count() == 0; }

    void runUntilIdle(int maxTicks = 10000) {
        // Bounded so that a queue that never empties fails the assertion instead of hanging the
        // run.
        for (int i = 0; i < maxTicks && !idle(); ++i) {
            tick();
        }
        ASSERT_TRUE(idle()) << "still busy after " << maxTicks << " ticks";
    }

    // An idle tick queues a poll cycle; the cycle then runs to its end.
    void pollCycle() {
        ASSERT_TRUE(idle());
        // This tick finds nothing queued and queues the cycle; runUntilIdle then sends each
        // request and reads its reply.
        tick();
        runUntilIdle();
    }

    // Codes the simulator received from request `from` on.
    std::vector<int> codesReceived(std::size_t from = 0) const {
        std::vector<int> codes;
        // Passing a sim.requestCount() taken before an action keeps only the codes that action
        // caused.
        const auto requests = sim.receivedRequests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            codes.push_back(requests[i][2]);
        }
        return codes;
    }

    std::vector<int> addressesOf(int code) const {
        std::vector<int> addresses;
        for (const auto& request : sim.receivedRequests()) {
            // Addresses are collected from the start of the test; callers that need only newer
            // ones slice with a count taken earlier.
            if (request[2] == code) {
                addresses.push_back(addressOf(request));
            }
        }
        return addresses;
    }

    static std::vector<int> steps(int first, int last) {
        std::vector<int> values;
        // An inclusive range in steps of six, one per record: steps(900, 1194) gives the 50
        // addresses 900, 906, ..., 1194.
        for (int value = first; value <= last; value += 6) {
            values.push_back(value);
        }
        return values;
    }

    // The time zone and the temporary config home are built first and destroyed last, so they
    // outlast the simulator and engine declared after them.
    UtcZone zone;
    platform::testing::TempConfigHome home;
    DeviceSimulator sim{emptyDevice()};
    bool lamp(int mask) const {
        // False until the engine has read a status byte, so a lamp counts as off before the first
        // status reply.
        return engine.device().statusByte && (*engine.device().statusByte & mask) != 0;
    }
    std::string status() const { return statusLineText(engine.device().link); }

    FrontEnd window{kCom};
    // Built last, so destroyed first: the engine and its own port go before the window and the
    // simulator.
    LinkEngine engine{window};
};

TEST_F(LinkEngineTest, ConnectQueuesItsRequestsInRunningOrder) {
    // Four of code 1, five of code 24 only with fluid cal, six further codes, then the 52 log
    // pointer reads of kLogPointerReadsOnConnect: 4 + 5 + 6 + 52 = 67.
    std::vector<int> expected = {1, 1, 1, 1, 24, 24, 24, 24, 24, 13, 3, 9, 11, 7, 19};
    expected.insert(expected.end(), 52, 17);
    ASSERT_TRUE(engine.commands().push(ReadLogRecord));  // left over from before: dropped
    engine.startConnection(true);
    EXPECT_EQ(engine.commands().count(), 67);
    EXPECT_EQ(engine.commands().inRunOrder(), expected);

    // Erasing positions 4 to 8 removes the five fluid calibration requests, leaving 62.
    expected.erase(expected.begin() + 4, expected.begin() + 9);
    engine.startConnection(false);
    EXPECT_EQ(engine.commands().inRunOrder(), expected);
    EXPECT_TRUE(engine.connecting());
    // Starting again replaces the queue rather than adding to it, and the attempts start over at
    // 18 seconds.
    EXPECT_EQ(engine.attemptSeconds(), 18);
}

TEST_F(LinkEngineTest, ConnectingListsTheFiftyNewestEventsOldestFirst) {
    seedEvents(200);  // log pointer 1200
    connect();
    EXPECT_EQ(status(), "STATUS: Port Open");
    EXPECT_TRUE(engine.portOpen());
    EXPECT_FALSE(engine.connecting());

    // Until the firmware revision is read, the live text carries "1vXX".
    tick();
    tick();
    tick();
    EXPECT_EQ(status(), liveText("1vXX"));
    runUntilIdle();

    // Each log pointer reply lets the monitor fetch one event: a first pointer read, then 50
    // ReadEvent requests each followed by the next queued pointer read, then one more, so 1 + 50 +
    // 1 = 52 pointer reads.
    std::vector<int> expectedCodes = {1, 1, 1, 1, 13, 3, 9, 11, 7, 19, 17};
    for (int i = 0; i < 50; ++i) {
        expectedCodes.insert(expectedCodes.end(), {5, 17});
    }
    expectedCodes.push_back(17);
    EXPECT_EQ(codesReceived(), expectedCodes);
    // The newest 50 of 200 records: 1200 - 50 * 6 = 900 up to 1194, fetched oldest first.
    EXPECT_EQ(addressesOf(ReadEvent), steps(900, 1194));

    const auto& lines = window.lines;
    ASSERT_EQ(lines.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(lines[i], expectedLine(150 + i));
    }
    // The monitor has caught up with the log pointer; from here on it fetches only events logged
    // later.
    EXPECT_EQ(engine.monitorNext(), 1200);

    EXPECT_EQ(status(), liveText("3v07"));
    const SettingsRecord& settings = engine.device().settings;
    EXPECT_EQ(settings.name, "Kelo Demo Unit  ");
    EXPECT_EQ(settings.address, 2);
    EXPECT_EQ(settings.backStop, 15);
    EXPECT_EQ(settings.auxIn, 1);
    EXPECT_EQ(settings.fanControl, 1);
    EXPECT_TRUE(lamp(StatusByte::kSysOk));
    EXPECT_FALSE(lamp(StatusByte::kHeat));
    EXPECT_EQ(engine.device().statusByte, 0xC7);
    const std::uint32_t serviceDate = sim.withDevice([](DeviceModel& d) { return d.serviceDate; });
    EXPECT_EQ(engine.device().serviceDate, serviceDate);
    // The due date is the service date plus 364 days, shown as a UTC date.
    EXPECT_EQ(serviceDueText(engine.device().serviceDate),
              "Next due " + utcDate(serviceDate + 364LL * 86400));
}

TEST_F(LinkEngineTest, ALogPointerOf120FetchesTheTwentyEventsFromZero) {
    seedEvents(20);
    // A pointer of 120 is less than 50 events (300 bytes) back, so the monitor starts at 0 and
    // fetches all 20 records: addresses 0 to 114.
    connect();
    runUntilIdle();
    EXPECT_EQ(addressesOf(ReadEvent), steps(0, 114));
    const auto& lines = window.lines;
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), expectedLine(0));
    EXPECT_EQ(lines.back(), expectedLine(19));
    EXPECT_EQ(engine.monitorNext(), 120);
}

TEST_F(LinkEngineTest, PollCyclesShowNewEventsStatusAndTheClock) {
    seedEvents(3);
    connect();
    runUntilIdle();
    // The connection's requests hold no clock read, so the clock stays unset until a poll cycle.
    EXPECT_EQ(clockText(engine.device().clock), "");  // no clock read yet

    const std::uint32_t changeTime = kBaseTime + 3600;
    sim.withDevice([&](DeviceModel& device) {
        device.status = 0x05;
        device.addEvent(changeTime, 8, 0x85);
        device.setClock(kBaseTime + 7200);
    });
    const std::size_t before = sim.requestCount();
    pollCycle();
    // A cycle with one new event: pointer read, ReadEvent for it, status, clock, status.
    EXPECT_EQ(codesReceived(before), (std::vector<int>{17, 5, 1, 15, 1}));
    EXPECT_TRUE(lamp(StatusByte::kBattOk));
    EXPECT_FALSE(lamp(StatusByte::kMainsOk));
    EXPECT_TRUE(lamp(StatusByte::kReady));
    EXPECT_FALSE(lamp(StatusByte::kSysOk));
    const auto& lines = window.lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Event = Input Change at           " + utcText(changeTime));
    EXPECT_EQ(
        lines[4],
        "***Inputs = smoke on,set off,fire off,aux-in off,test off,Case closed,CS off,PIR on,");
    EXPECT_EQ(clockText(engine.device().clock), "");  // shown at the start of the next cycle

    pollCycle();
    ASSERT_TRUE(engine.device().clock);
    const std::int64_t clockRead = *engine.device().clock;
    // Checked within 5 seconds, since the simulated clock keeps running between setClock and the
    // read.
    EXPECT_NEAR(static_cast<double>(clockRead), kBaseTime + 7200, 5);
    EXPECT_EQ(clockText(engine.device().clock), "Time:" + utcText(clockRead));
}

TEST_F(LinkEngineTest, AnErasedServiceDateHasNoDueDate) {
    // Erased memory reads as all bits set, before 1970 as a signed count; a due
    // date worked out from it would fall in 1970.
    sim.withDevice([](DeviceModel& device) { device.serviceDate = 0xFFFFFFFF; });
    connect();
    runUntilIdle();
    // All 32 bits set, read as a signed count, give -1.
    EXPECT_EQ(engine.device().serviceDate, -1);
    EXPECT_EQ(serviceDueText(engine.device().serviceDate), "Next due --/--/--");
}

TEST_F(LinkEngineTest, APointerThatDropsRestartsTheMonitorFromZero) {
    seedEvents(200);
    connect();
    runUntilIdle();
    window.lines.clear();
    sim.withDevice([](DeviceModel& device) {
        device.writeRecord(0, kBaseTime + 1, 16);
        device.writeRecord(6, kBaseTime + 2, 18);
        // The new pointer, 12, is below the monitor's next address of 1200.
        device.setLogPointer(12);
    });
    const std::size_t eventsBefore = addressesOf(ReadEvent).size();
    pollCycle();
    // The first cycle after the drop only moves the monitor back to 0.
    EXPECT_EQ(engine.monitorNext(), 0);
    pollCycle();
    pollCycle();
    pollCycle();
    const auto fetched = addressesOf(ReadEvent);
    // The cycles that follow fetch just the two records below the new pointer, 0 and 6, and
    // nothing above it.
    EXPECT_EQ(std::vector<int>(fetched.begin() + static_cast<long>(eventsBefore), fetched.end()),
              (std::vector<int>{0, 6}));
    EXPECT_EQ(window.lines, (std::vector<std::string>{
                                "Event = System Power-Up at       " + utcText(kBaseTime + 1),
                                "Event = System Time set at         " + utcText(kBaseTime + 2)}));
}

TEST_F(LinkEngineTest, GetAllDownloadsAllThirteenHundredSixtyRecords) {
    connect();
    runUntilIdle();
    sim.withDevice([](DeviceModel& device) {
        // 1360 records fill the 8160 bytes of the log; the codes cycle through 1 to 7.
        for (int i = 0; i < 1360; ++i) {
            device.addEvent(kBaseTime + i, static_cast<std::uint8_t>(1 + i % 7));
        }
        device.writeRecord(600, kBaseTime, 9, 0x87);  // one status change: two lines
    });
    ASSERT_TRUE(engine.startDownload());
    runUntilIdle(5000);

    // One ReadLogRecord per record, 0 to 8154 in sixes, which is 1360 requests; the download
    // address ends at 8160, the end of the log.
    EXPECT_EQ(addressesOf(ReadLogRecord), steps(0, 8154));
    const auto& lines = window.lines;
    ASSERT_EQ(lines.size(), 1361u);
    EXPECT_EQ(lines[0], "Event = System Set at             " + utcText(kBaseTime));
    EXPECT_EQ(lines[100], "Event = Status Change at           " + utcText(kBaseTime));
    EXPECT_EQ(lines[101],
              "***Status = Bat on,Mains on,Ready on,Temp-err off,Low flu off,No flu off,Sys ok,");
    // Record 1359 has code 1 + 1359 % 7 = 1 + 1 = 2.
    EXPECT_EQ(lines.back(), "Event = " + eventLabel(1 + 1359 % 7) + utcText(kBaseTime + 1359));
    EXPECT_EQ(engine.downloadAddress(), 8160);
}

TEST_F(LinkEngineTest, DownloadStopsAtTheFirstUnknownEventCode) {
    connect();
    runUntilIdle();
    seedEvents(200);
    // An unknown code at record 100 ends the download there.
    sim.withDevice([](DeviceModel& device) { device.writeRecord(600, kBaseTime, 0); });
    ASSERT_TRUE(engine.startDownload());
    runUntilIdle();
    EXPECT_EQ(addressesOf(ReadLogRecord), steps(0, 600));
    const auto& lines = window.lines;
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.back(), "Event =  ??? " + utcText(kBaseTime));
    // The address goes back to 0 when the download stops early, unlike the 8160 a full download
    // leaves.
    EXPECT_EQ(engine.downloadAddress(), 0);
}

TEST_F(LinkEngineTest, FluidCalibrationClimbsToTheEndAndIsNoLongerPolled) {
    // The simulator moves the calibration on by 30 at each progress read.
    sim.withDevice([](DeviceModel& device) { device.fluidCalStep = 30; });
    engine.setFluidCal(true);
    connect(true);
    runUntilIdle();
    for (const auto& request : sim.receivedRequests()) {
        // Every StartFluidCal the connection sent carries these same four bytes at offsets 3 to 6.
        if (request[2] == StartFluidCal) {
            EXPECT_EQ(std::vector<int>(request.begin() + 3, request.begin() + 7),
                      (std::vector<int>{0xAA, 0xAB, 0xAC, 0xAD}));
        }
    }
    std::vector<int> positions;
    // The loop ends once the engine clears fluidCal; the limit of 10 only guards against a
    // calibration that never ends.
    for (int cycle = 0; cycle < 10 && engine.device().fluidCal; ++cycle) {
        pollCycle();
        positions.push_back(engine.device().fluidCalProgress);
    }
    // Progress reads 30, 60 and 90, then the device reports the calibration done and the progress
    // goes back to 0.
    EXPECT_EQ(positions, (std::vector<int>{30, 60, 90, 0}));
    EXPECT_FALSE(engine.device().fluidCal);

    const std::size_t before = sim.requestCount();
    pollCycle();
    pollCycle();
    // With the calibration no longer followed, each cycle is just pointer, status, clock and
    // status.
    EXPECT_EQ(codesReceived(before), (std::vector<int>{17, 1, 15, 1, 17, 1, 15, 1}));
}

TEST_F(LinkEngineTest, AFaultyReplyIsReportedAndTheLinkGoesOn) {
    struct Case {
        Fault fault;
        const char* status;
    };
    const Case cases[] = {
        {Fault::Silence, "STATUS: Error- No Status from kelo"},
        {Fault::ShortReply, "STATUS: Error- No Status from kelo"},
        {Fault::UnknownReplyCode, "STATUS: Link is live  (Firmware Rev = 3v07)"},
    };
    connect();
    runUntilIdle();
    for (const Case& c : cases) {
        sim.withDevice([&](DeviceModel& device) {
            device.setFault(c.fault, 1);
            device.status = 0x00;  // an applied status reply would clear the indicators
        });
        tick();  // queues a poll cycle
        tick();  // sends ReadLogPointer: the faulty answer
        tick();
        tick();  // reads it, sends ReadStatus
        // Silence and a short reply show the error text; a reply with an unknown code leaves the
        // live text standing.
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(engine.portOpen());
        // The lamp is still lit, so the faulty exchange did not apply the 0x00 status.
        EXPECT_TRUE(lamp(StatusByte::kSysOk));
        runUntilIdle();
        EXPECT_EQ(status(), liveText("3v07"));
        // The status read after it did apply 0x00: the lamp is off and the live text is back.
        EXPECT_FALSE(lamp(StatusByte::kSysOk));
        // The status is restored so that the next case starts with the lamp lit.
        sim.withDevice([](DeviceModel& device) { device.status = 0xC7; });
        pollCycle();
    }
}

TEST_F(LinkEngineTest, AHangUpDropsTheLinkToNotConnected) {
    for (const bool insteadOfAnswer : {false, true}) {
        SCOPED_TRACE(insteadOfAnswer ? "hang-up instead of an answer" : "hang-up between requests");
        // A simulator of its own on the next COM number, so the hang-up leaves the fixture's
        // simulator alone.
        DeviceSimulator device(emptyDevice());
        ASSERT_TRUE(device.registerAs(kCom + 1));
        FrontEnd view(kCom + 1);
        LinkEngine link(view);
        link.startConnection(false);
        link.onConnectTick();
        ASSERT_TRUE(link.portOpen());
        if (insteadOfAnswer) {
            device.withDevice([](DeviceModel& d) { d.setFault(Fault::HangUp); });
        } else {
            device.hangUp();
        }
        link.onLinkTick();  // sends the first ReadStatus, or tries to
        if (insteadOfAnswer) {
            // When the hang-up takes the place of an answer, the request must reach the simulator
            // before it can hang up.
            ASSERT_TRUE(device.waitForRequests(1, kWaitMs));
        }
        ASSERT_TRUE(device.hungUp());
        // On these ticks the engine meets the hung-up line, drops to Not connected, empties the
        // queue and releases the port.
        link.onLinkTick();
        link.onLinkTick();
        EXPECT_EQ(statusLineText(link.device().link), "STATUS: Not connected");
        EXPECT_FALSE(link.portOpen());
        EXPECT_EQ(link.commands().count(), 0);
        EXPECT_FALSE(link.portOpen());
        EXPECT_EQ(link.port().handle(), LinkPort::Handle::None);
        link.onLinkTick();  // stopped: no poll cycle is queued
        EXPECT_EQ(link.commands().count(), 0);
    }
}

TEST_F(LinkEngineTest, ClosingWhileAReplyIsAwaitedStaysStopped) {
    connect();
    tick();
    // 2 right after a send: the reply is read two ticks later.
    ASSERT_EQ(engine.replyWait(), 2);
    const std::size_t sent = sim.requestCount();
    engine.closePort();
    EXPECT_EQ(status(), "STATUS: Link is stopped");
    EXPECT_FALSE(engine.portOpen());
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    EXPECT_EQ(status(), "STATUS: Link is stopped");
    EXPECT_FALSE(engine.portOpen());
    // The awaited reply was forgotten: the count went to 0, and no failure text replaced the
    // stopped status.
    EXPECT_EQ(engine.replyWait(), 0);
    EXPECT_EQ(sim.requestCount(), sent);  // nothing more went out
}

TEST_F(LinkEngineTest, ConnectingAgainRightAfterCloseKeepsTheNewConnectionsRequests) {
    seedEvents(3);
    connect();
    tick();
    ASSERT_EQ(engine.replyWait(), 2);
    engine.closePort();
    engine.startConnection(false);  // Connect clicked before the old reply was due
    engine.onLinkTick();
    engine.onLinkTick();
    // All 62 requests of the new connection stay queued: without a port nothing is sent, and the
    // forgotten reply neither failed nor emptied the queue.
    EXPECT_EQ(engine.commands().count(), 62);
    EXPECT_NE(status(), "STATUS: Not connected");

    engine.onConnectTick();
    ASSERT_TRUE(engine.portOpen());
    runUntilIdle();
    EXPECT_EQ(status(), liveText("3v07"));
    // The three seeded events are listed once.
    EXPECT_EQ(window.lines.size(), 3u);
}

TEST_F(LinkEngineTest, ALineThatCannotBeConfiguredIsTriedAgainOnTheNextTick) {
    // A regular file opens but cannot be configured as a serial line.
    const std::string notALine = home.root() + "/not-a-serial-line";
    std::ofstream(notALine) << "x";
    ASSERT_TRUE(platform::PortRegistry().assign(kCom, notALine));
    engine.startConnection(false);
    engine.onConnectTick();
    EXPECT_EQ(status(), "STATUS: Port Config Failed");
    EXPECT_FALSE(engine.portOpen());
    EXPECT_FALSE(engine.portOpen());
    // A configuration failure leaves the attempt running, so the next connect tick tries again.
    EXPECT_TRUE(engine.connecting());
    EXPECT_EQ(engine.port().handle(), LinkPort::Handle::None);
    tick();  // nothing is sent on a line that is not configured
    EXPECT_EQ(engine.replyWait(), 0);

    // The unusable device goes away and the simulated line takes its number.
    std::filesystem::remove(notALine);
    ASSERT_TRUE(sim.registerAs(kCom));
    engine.onConnectTick();
    EXPECT_TRUE(engine.portOpen());
    EXPECT_EQ(status(), "STATUS: Port Open");
    EXPECT_TRUE(engine.portOpen());
    // 18 seconds less two connect ticks leaves 16.
    EXPECT_EQ(engine.attemptSeconds(), 16);
}

TEST_F(LinkEngineTest, ThePortOpensOnTheLastOfEighteenAttempts) {
    platform::PortRegistry().release(kCom);
    engine.startConnection(false);
    // Each tick shows the seconds left before it uses one: 18 on the first tick down to 2 on the
    // seventeenth.
    for (int remaining = 18; remaining >= 2; --remaining) {
        engine.onConnectTick();
        EXPECT_EQ(status(),
                  "STATUS: Attempting Connection ," + std::to_string(remaining) + "s remaining");
        EXPECT_FALSE(engine.portOpen());
        tick();  // nothing is sent while the port is shut
    }
    EXPECT_EQ(sim.requestCount(), 0u);
    ASSERT_TRUE(sim.registerAs(kCom));
    // The eighteenth and last attempt opens the port, but the text still reads timed out; the link
    // ticks after it bring the live text.
    engine.onConnectTick();
    EXPECT_TRUE(engine.portOpen());
    EXPECT_FALSE(engine.connecting());
    EXPECT_EQ(engine.attemptSeconds(), 0);
    EXPECT_EQ(status(), "STATUS: Port Open timed out");
    EXPECT_TRUE(engine.portOpen());
    tick();
    tick();
    tick();
    EXPECT_EQ(status(), liveText("1vXX"));
}

TEST_F(LinkEngineTest, AttemptsRunOutAfterEighteenSeconds) {
    platform::PortRegistry().release(kCom);
    engine.startConnection(false);
    for (int i = 0; i < 18; ++i) {
        engine.onConnectTick();
    }
    const std::string timedOut =
        std::string("STATUS: Port Open timed out") + " - COM4: no such device";
    EXPECT_EQ(status(), timedOut);
    EXPECT_FALSE(engine.connecting());
    EXPECT_FALSE(engine.portOpen());
    // Once the attempts have run out, a further connect tick changes nothing.
    engine.onConnectTick();
    EXPECT_EQ(status(), timedOut);
}

// When the attempts run out, the reason the port could not be opened follows
// the usual text. Permissions and exclusive mode bind ordinary users only:
// scripts/test.sh runs these tests once more as one.
TEST_F(LinkEngineTest, AttemptsThatRunOutSayWhyThePortCouldNotBeOpened) {
    // Root passes file permissions, and here exclusive mode too, so COM6 and COM7 open for root.
    const bool ordinaryUser = ::geteuid() != 0;
    platform::testing::PtyPair locked, exclusive, forbidden;
    platform::testing::OtherProgram lockHolder(locked.slavePath(), true, false);
    platform::testing::OtherProgram exclusiveHolder(exclusive.slavePath(), false, true);
    ASSERT_TRUE(lockHolder.holding() && exclusiveHolder.holding());
    if (ordinaryUser) {
        // Mode 0060 leaves the owner no access, so an ordinary user cannot open this line.
        ASSERT_EQ(::chmod(forbidden.slavePath().c_str(), 0060), 0);
    }
    const std::string program = platform::testing::ownCommandName();
    platform::PortRegistry registry;
    // COM4 is released, so its attempts find no such device.
    registry.release(kCom);
    registry.assign(5, locked.slavePath());
    registry.assign(6, exclusive.slavePath());
    registry.assign(7, forbidden.slavePath());

    const struct {
        int com;
        bool opens;  // root may open it after all
        std::string reason;
    } cases[] = {
        {kCom, false, "COM4: no such device"},
        {5, false, "COM5: in use by " + program + ", process " + std::to_string(lockHolder.pid())},
        // Without a lock every other program that has the line open is named;
        // the line's other end is held by this test, the opener itself.
        {6, !ordinaryUser,
         "COM6: in use by " + program + ", process " + std::to_string(exclusiveHolder.pid())},
        {7, !ordinaryUser, "COM7: permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        FrontEnd view(c.com);
        LinkEngine link(view);
        link.startConnection(false);
        link.onConnectTick();
        if (c.opens) {
            EXPECT_TRUE(link.portOpen());
            continue;
        }
        // While attempts run, the countdown is all the line says.
        EXPECT_EQ(statusLineText(link.device().link),
                  "STATUS: Attempting Connection ,18s remaining");
        for (int i = 1; i < 18; ++i) {
            link.onConnectTick();
        }
        EXPECT_EQ(statusLineText(link.device().link),
                  std::string("STATUS: Port Open timed out") + " - " + c.reason);
        EXPECT_EQ(link.lastOpenFailure(), c.reason);
        link.startConnection(false);  // a new attempt starts without the old reason
        EXPECT_EQ(link.lastOpenFailure(), "");
    }
}

TEST_F(LinkEngineTest, StoppingAnAttemptEndsTheCountdownOnTheNextTick) {
    platform::PortRegistry().release(kCom);
    engine.startConnection(false);
    engine.onConnectTick();
    // The status says stopped at once; the countdown ends on the next connect tick.
    engine.stopConnecting();
    EXPECT_EQ(status(), "STATUS: Link is stopped");
    engine.onConnectTick();
    EXPECT_EQ(engine.attemptSeconds(), 0);
    EXPECT_EQ(status(), "STATUS: Link is stopped");
}

TEST_F(LinkEngineTest, CodesQueuedWithoutAPortWaitAndConnectDropsThem) {
    ASSERT_TRUE(engine.startDownload());
    ASSERT_TRUE(engine.commands().push(WriteClock));
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    // Nothing goes out without a port, and the stack runs WriteClock, pushed last, first.
    EXPECT_EQ(engine.commands().inRunOrder(), (std::vector<int>{WriteClock, ReadLogRecord}));
    connect();
    const auto queued = engine.commands().inRunOrder();
    // Connecting empties the queue, so requests left from before never go out.
    EXPECT_EQ(std::count(queued.begin(), queued.end(), WriteClock), 0);
    EXPECT_EQ(std::count(queued.begin(), queued.end(), ReadLogRecord), 0);
    EXPECT_EQ(sim.requestCount(), 0u);
}

TEST_F(LinkEngineTest, WriteSendsTheWindowsSettingsAndReadsThemBack) {
    connect();
    runUntilIdle();
    SettingsRecord& toWrite = window.toWrite;
    toWrite.auxOut = 1;
    toWrite.fanControl = 2;
    toWrite.trigRelayContact.latching = true;
    toWrite.powerSave = true;
    toWrite.name = "Goods entrance, north";
    toWrite.address = 5;
    toWrite.retrig = 60;
    toWrite.run = 20;
    toWrite.backStop = 30;
    // The Write button's requests, then Set Date, which runs first.
    ASSERT_TRUE(engine.commands().push(
        {WriteSettings, WriteTimers, WriteNameFirstHalf, WriteNameSecondHalf, ReadServiceDate,
         ReadSettings, ReadNameFirstHalf, ReadNameSecondHalf, ReadTimers, ReadStatus}));
    // Pushed after the Write sequence, so it runs first.
    ASSERT_TRUE(engine.commands().push(WriteClock));
    engine.setTxBusy(true);
    toWrite.auxIn = 0;  // changed after the click: goes out as changed
    runUntilIdle();

    const auto written = sim.withDevice(
        [](DeviceModel& d) { return std::make_tuple(d.modeBlock, d.timers, d.name, d.clock()); });
    EXPECT_EQ(std::get<0>(written), (std::array<std::uint8_t, 6>{1, 0, 0, 0, 0x0B, 0x23}));
    // The timer bytes as written: address 5, retrig 60, backStop 30, run 20.
    EXPECT_EQ(std::get<1>(written), (std::array<std::uint8_t, 4>{5, 60, 30, 20}));
    // The name is kept to its first 16 characters.
    EXPECT_EQ(std::get<2>(written), "Goods entrance, ");
    // Set Date wrote the host's current time; checked within 5 seconds.
    EXPECT_NEAR(static_cast<double>(std::get<3>(written)), static_cast<double>(std::time(nullptr)),
                5);
    const SettingsRecord& readBack = engine.device().settings;
    EXPECT_EQ(readBack.name, "Goods entrance, ");
    EXPECT_EQ(readBack.retrig, 60);
    EXPECT_EQ(readBack.auxOut, 1);
    EXPECT_TRUE(readBack.trigRelayContact.latching);
    EXPECT_FALSE(readBack.auxOutContact.latching);
    // The device logged the new time; the monitor lists it on the next cycle.
    pollCycle();
    ASSERT_FALSE(window.lines.empty());
    EXPECT_EQ(window.lines.back().substr(0, 35), "Event = System Time set at         ");
}

TEST_F(LinkEngineTest, TransferProgressRunsFullInTwentyTicksThenClears) {
    engine.setRxBusy(true);
    for (int i = 1; i <= 20; ++i) {
        engine.onLinkTick();
        // The progress rises by 5 each tick, even with no port open.
        EXPECT_EQ(engine.device().transferProgress, 5 * i);
    }
    EXPECT_TRUE(engine.rxBusy());
    // The 21st tick finds the progress full, clears the flag and resets the progress to 0.
    engine.onLinkTick();
    EXPECT_FALSE(engine.rxBusy());
    EXPECT_EQ(engine.device().transferProgress, 0);
}

// No device at the other end of the line: nothing ever answers.
TEST(LinkEngineWithoutDevice, EveryReplyFailsAndPollCyclesKeepGoing) {
    UtcZone zone;
    platform::testing::TempConfigHome home;
    platform::testing::PtyPair line;
    // Nothing on the other end of the pseudo-terminal ever answers.
    ASSERT_TRUE(platform::PortRegistry().assign(kCom, line.slavePath()));
    FrontEnd window(kCom);
    LinkEngine engine(window);
    engine.startConnection(false);
    engine.onConnectTick();
    ASSERT_TRUE(engine.portOpen());

    std::vector<int> sent;
    for (int i = 0; i < 2 * 70; ++i) {
        engine.onLinkTick();
        // A reply wait of 2 marks a tick that sent; its 12-byte request frame is read off the
        // line.
        if (engine.replyWait() == 2) {
            const auto frame = line.receive(12, kWaitMs);
            ASSERT_EQ(frame.size(), 12u);
            sent.push_back(frame[2]);
        }
        // From the second send on, the tick with a reply wait of 1 still shows the failure of the
        // reply before it.
        if (sent.size() > 1 && engine.replyWait() == 1) {
            EXPECT_EQ(statusLineText(engine.device().link), "STATUS: Error- No Status from kelo");
        }
    }
    EXPECT_TRUE(engine.portOpen());
    std::vector<int> expected = {1, 1, 1, 1, 13, 3, 9, 11, 7, 19};
    expected.insert(expected.end(), 52, 17);
    // After the connection's 62 requests comes the first poll cycle.
    expected.insert(expected.end(), {17, 1, 15, 1});
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + static_cast<long>(expected.size())),
              expected);
}

}  // namespace
}  // namespace devicelink
