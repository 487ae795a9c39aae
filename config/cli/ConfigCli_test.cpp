// kelo-config-cli run in-process against the simulated device on a
// pseudo-terminal, on a clock that does not wait out the ticks.
#include "ConfigCli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "DeviceSimulator.h"
#include "Frames.h"
#include "TextFile.h"
#include "TimeText.h"
#include "testing/CliRunner.h"
#include "testing/SimulatedTickClock.h"
#include "testing/TempConfigHome.h"

namespace configcli {
namespace {

// The simulator registers under this number, so "COM4" on the command line reaches it.
constexpr int kDeviceCom = 4;
constexpr std::int64_t kDeviceTime = 1372680309;  // 2013-07-01 12:05:09 UTC, a frozen clock

using testing::CliRun;
using testing::readFile;

// Each test has a temporary configuration home and starts its simulated device itself, so faults
// and log contents can be set up before the device is first used.
class ConfigCliTest : public ::testing::Test {
protected:
    // With seedLog false the log starts empty, so a test can fill it with exactly the events it
    // needs.
    void startDevice(bool seedLog = true) {
        devicesim::DeviceSimulator::Options options;
        options.gapMilliseconds = 50;  // see the window's tests: a stalled writer is no new frame
        options.seedLog = seedLog;
        // Freezing the world clock makes the clock line the device reports predictable, so tests
        // can compare it exactly.
        options.worldClock = [] { return kDeviceTime; };
        device = std::make_unique<devicesim::DeviceSimulator>(options);
        ASSERT_TRUE(device->ok()) << device->error();
        ASSERT_TRUE(device->registerAs(kDeviceCom));
    }

    // Used when a test needs to inspect or steer the clock (elapsed time, onSleep hooks) or to ask
    // for a stop.
    CliRun run(const std::vector<std::string>& args, testing::SimulatedTickClock& clock,
               std::function<bool()> stop = {}) {
        return testing::runCli(args, clock, std::move(stop));
    }

    CliRun run(const std::vector<std::string>& args) {
        // A fresh simulated clock per run, tied to the device so that ticks advance the simulation
        // instead of waiting.
        testing::SimulatedTickClock clock(device.get());
        return run(args, clock);
    }

    // Codes of the requests the device received from the `from`th on.
    std::vector<int> requestCodes(std::size_t from = 0) const {
        std::vector<int> codes;
        const auto requests = device->receivedRequests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            // The byte at index 2 of each received frame is taken as the request's code, which is
            // what the expected code sequences list.
            codes.push_back(requests[i][2]);
        }
        return codes;
    }

    platform::testing::TempConfigHome home;
    std::unique_ptr<devicesim::DeviceSimulator> device;
};

// Checks that status performs the connection's reads plus exactly one poll cycle and then stops
// without sending further requests.
TEST_F(ConfigCliTest, StatusEndsAfterTheFirstPollCycleAtTheEnginesRate) {
    startDevice();
    testing::SimulatedTickClock clock(device.get());
    const CliRun status = run({"COM4", "status"}, clock);
    ASSERT_EQ(status.result.exitStatus, 0) << status.err;
    EXPECT_EQ(status.err, "");
    const std::vector<int> codes = requestCodes();
    // The connection's requests, then one poll cycle, and nothing after it.
    ASSERT_GE(codes.size(), 14u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 10),
              (std::vector<int>{1, 1, 1, 1, 13, 3, 9, 11, 7, 19}));
    EXPECT_EQ(std::vector<int>(codes.end() - 4, codes.end()), (std::vector<int>{17, 1, 15, 1}));
    // 120 ms ticks from 0: two per request, the last reply of the connection
    // and of the poll cycle each read a tick later, and an idle tick after each.
    EXPECT_EQ(clock.elapsed(), std::chrono::milliseconds(120 * (2 * codes.size() + 3)));
    const std::string clockLine = "Time:" + devicelink::formatDate(kDeviceTime) + " " +
                                  devicelink::formatTime(kDeviceTime) + "\r\n";
    EXPECT_NE(status.out.find("\r\nSysOk = on\r\n" + clockLine + "Next due "), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("\r\nMachine Name = Kelo Demo Unit  \r\n"), std::string::npos);
}

// Each case runs once on a clean device and once with a fault, and the faulty run must give
// byte-for-byte the same output, exit 0 and no messages.
TEST_F(ConfigCliTest, RepliesThatFailAreAskedAgainAndTheResultIsUnchanged) {
    startDevice();
    struct Case {
        std::vector<std::string> args;
        // The fault is set through setFault with this count, so it lasts for that many requests
        // before the device answers normally again.
        std::size_t afterRequests;  // the fault starts with the request after these
        devicesim::Fault fault;
        int requests;
    };
    const Case cases[] = {
        // status: 5 service date, 6 settings, 7 first name half, 10 firmware revision
        {{"COM4", "status"}, 4, devicesim::Fault::ShortReply, 2},
        {{"COM4", "status"}, 6, devicesim::Fault::Silence, 1},
        {{"COM4", "status"}, 7, devicesim::Fault::Silence, 1},
        {{"COM4", "status"}, 9, devicesim::Fault::UnknownReplyCode, 2},
        {{"COM4", "events", "--all"}, 2, devicesim::Fault::Silence, 2},
        {{"COM4", "events", "--all"}, 9, devicesim::Fault::ShortReply, 1},
        {{"COM4", "events", "--all", "--csv"}, 0, devicesim::Fault::UnknownReplyCode, 1},
    };
    // The clean run comes first in each case, both to give the expected output and to leave the
    // device in a known state before the fault.
    for (const Case& c : cases) {
        const CliRun clean = run(c.args);
        ASSERT_EQ(clean.result.exitStatus, 0) << clean.err;

        testing::SimulatedTickClock clock(device.get());
        const std::size_t start = device->requestCount();
        bool injected = false;
        // onSleep runs between ticks, so the fault is set after the chosen number of requests, and
        // the injected flag makes sure it is set only once per case.
        clock.onSleep = [&](const devicelink::LinkEngine&) {
            if (!injected && device->requestCount() >= start + c.afterRequests) {
                device->withDevice(
                    [&](devicesim::DeviceModel& model) { model.setFault(c.fault, c.requests); });
                injected = true;
            }
        };
        const CliRun faulty = run(c.args, clock);
        EXPECT_EQ(faulty.result.exitStatus, 0) << c.args[1] << " after " << c.afterRequests;
        EXPECT_EQ(faulty.out, clean.out) << c.args[1] << " after " << c.afterRequests;
        EXPECT_EQ(faulty.err, "");
    }
}

TEST_F(ConfigCliTest, SilentDeviceMissingPortAndPulledCableEndWithOneAndTheStatusLine) {
    startDevice();
    // Silence without a count stays in effect until the later setFault(None) call below.
    device->withDevice(
        [](devicesim::DeviceModel& model) { model.setFault(devicesim::Fault::Silence); });
    const CliRun silent = run({"COM4", "events"});
    EXPECT_EQ(silent.result.exitStatus, 1);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err,
              "kelo-config-cli: COM4: STATUS: Error- No Status from kelo\n"
              "kelo-config-cli: the device does not answer\n");
    // Three requests unanswered; the engine sends the next in the tick that
    // finds the third reply missing, and then the port is closed.
    EXPECT_GE(device->requestCount(), 3u);
    EXPECT_LE(device->requestCount(), 4u);

    // Nothing on COM6: the window's eighteen attempts, one a second.
    testing::SimulatedTickClock clock(nullptr);
    const CliRun missing = run({"COM6", "status"}, clock);
    EXPECT_EQ(missing.result.exitStatus, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("kelo-config-cli: COM6: STATUS: Port Open timed out - COM6: "
                                "no such device\n"
                                "kelo-config-cli: COM6 names no serial port (",
                                0),
              0u)
        << missing.err;
    // The hint must list the numbers that are present, and the simulated device is on COM4.
    EXPECT_NE(missing.err.find("COM4"), std::string::npos) << "the numbers present are named";
    // Eighteen attempts one second apart span seventeen seconds.
    EXPECT_EQ(clock.elapsed(), std::chrono::seconds(17));

    // The cable pulled during a download.
    device->withDevice(
        [](devicesim::DeviceModel& model) { model.setFault(devicesim::Fault::None); });
    testing::SimulatedTickClock pulled(device.get());
    const std::size_t start = device->requestCount();
    // The hang-up happens once five requests of the download have gone out; the hungUp check keeps
    // it from being repeated on later ticks.
    pulled.onSleep = [&](const devicelink::LinkEngine&) {
        if (device->requestCount() >= start + 5 && !device->hungUp()) {
            device->hangUp();
        }
    };
    const CliRun lost = run({"COM4", "events", "--all"}, pulled);
    EXPECT_EQ(lost.result.exitStatus, 1);
    EXPECT_EQ(lost.out, "");
    EXPECT_EQ(lost.err,
              "kelo-config-cli: COM4: STATUS: Not connected\n"
              "kelo-config-cli: the port went away during the transfer\n");
}

// A gap in the newest events must fail the command, unlike Get All, where a missing record is
// asked for again.
TEST_F(ConfigCliTest, AnEventWithoutAnswerFailsTheNewestEventsInsteadOfLeavingAGap) {
    startDevice(false);
    device->withDevice([](devicesim::DeviceModel& model) {
        // Sixty events one hour apart, so the monitor has a known newest address to start from.
        for (int i = 0; i < 60; ++i) {
            model.addEvent(static_cast<std::uint32_t>(kDeviceTime - 3600 * i), 1);
        }
    });
    testing::SimulatedTickClock clock(device.get());
    bool injected = false;
    // Requests 1 to 10 are the connection's reads, 11 the first log pointer
    // read, which sends the monitor for the event at 60.
    clock.onSleep = [&](const devicelink::LinkEngine&) {
        // The fault silences only the one request after the eleventh, which is the first event
        // fetch.
        if (!injected && device->requestCount() >= 11) {
            device->withDevice([](devicesim::DeviceModel& model) {
                model.setFault(devicesim::Fault::Silence, 1);
            });
            injected = true;
        }
    };
    const CliRun events = run({"COM4", "events"}, clock);
    EXPECT_EQ(events.result.exitStatus, 1);
    EXPECT_EQ(events.out, "");
    EXPECT_EQ(events.err,
              "kelo-config-cli: COM4: STATUS: Error- No Status from kelo\n"
              "kelo-config-cli: the event at log address 60 got no answer, so the list would "
              "miss it; nothing was written\n");
}

TEST_F(ConfigCliTest, SetClockAndSetServiceSendThePcTimeAndReadItBack) {
    startDevice();
    // The device clock must fall between the PC times taken before and after the run, because
    // set-clock sends the PC's time.
    const std::int64_t before = std::time(nullptr);
    const CliRun clockRun = run({"COM4", "set-clock"});
    const std::int64_t after = std::time(nullptr);
    ASSERT_EQ(clockRun.result.exitStatus, 0) << clockRun.err;
    const std::int64_t deviceClock = device->withDevice(
        [](devicesim::DeviceModel& model) { return static_cast<std::int64_t>(model.clock()); });
    EXPECT_GE(deviceClock, before);
    EXPECT_LE(deviceClock, after);
    const std::int64_t serviceDate = device->withDevice(
        [](devicesim::DeviceModel& model) { return static_cast<std::int64_t>(model.serviceDate); });
    const auto dueText = [](std::int64_t date) {
        // The expected due date is the service date plus 364 days, matching the text the CLI
        // prints.
        return "Next due " + devicelink::formatDate(date + 364LL * 24 * 3600);
    };
    EXPECT_EQ(clockRun.out, "Time:" + devicelink::formatDate(deviceClock) + " " +
                                devicelink::formatTime(deviceClock) + "\r\n" +
                                dueText(serviceDate) + "\r\n");
    // One write and then the two read-backs, with no connection reads: set-clock uses a fresh
    // connection and nothing else.
    EXPECT_EQ(requestCodes(), (std::vector<int>{16, 15, 13}));

    const CliRun serviceRun = run({"COM4", "set-service"});
    ASSERT_EQ(serviceRun.result.exitStatus, 0) << serviceRun.err;
    const std::int64_t newServiceDate = device->withDevice(
        [](devicesim::DeviceModel& model) { return static_cast<std::int64_t>(model.serviceDate); });
    EXPECT_GE(newServiceDate, before);
    EXPECT_LE(newServiceDate, std::time(nullptr));
    EXPECT_NE(serviceRun.out.find("\r\n" + dueText(newServiceDate) + "\r\n"), std::string::npos)
        << serviceRun.out;
}

TEST_F(ConfigCliTest, OutputFileIsWrittenWholeOrNotAtAll) {
    startDevice();
    const std::string path = home.root() + "/events.txt";
    // The standard-output run gives the reference text; the file must match it byte for byte, CRLF
    // included.
    const CliRun toStdout = run({"COM4", "events", "--all"});
    const CliRun toFile = run({"COM4", "events", "--all", "--output", path});
    ASSERT_EQ(toFile.result.exitStatus, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(readFile(path), toStdout.out);
    EXPECT_NE(toStdout.out.find("Event = Input Change at"), std::string::npos);

    // A stop half way leaves the old file as it was and the port free.
    configui::writeTextFile(path, "old\n");
    testing::SimulatedTickClock clock(device.get());
    const std::size_t start = device->requestCount();
    const CliRun stopped = run({"COM4", "events", "--all", "-o", path}, clock,
                               [&] { return device->requestCount() >= start + 5; });
    EXPECT_TRUE(stopped.result.interrupted);
    EXPECT_EQ(stopped.result.exitStatus, 1);
    EXPECT_EQ(stopped.err,
              "kelo-config-cli: interrupted; COM4 is closed and nothing was written\n");
    EXPECT_EQ(readFile(path), "old\r\n");
    // A complete run afterwards must replace the old file, which shows the stop left the port
    // usable.
    EXPECT_EQ(run({"COM4", "events", "--all", "-o", path}).result.exitStatus, 0);
    EXPECT_EQ(readFile(path), toStdout.out);

    // A folder that does not exist: nothing to write into, and exit 1.
    const CliRun nowhere = run({"COM4", "set-clock", "-o", home.root() + "/none/clock.txt"});
    EXPECT_EQ(nowhere.result.exitStatus, 1);
    EXPECT_EQ(nowhere.err, "kelo-config-cli: cannot write " + home.root() +
                               "/none/clock.txt: No such file or directory\n");
}

TEST_F(ConfigCliTest, CsvAndJsonParseBackToTheEventsOfTheList) {
    // The check depends on python3 with its csv and json modules; without them the test is skipped
    // rather than failed.
    if (std::system("python3 -c 'import csv, json' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    startDevice();
    // Summer time, so that the offsets in the log's days are not all zero.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    const std::string folder = home.root();
    struct Format {
        const char* option;
        const char* file;
    };
    for (const Format& format : {Format{nullptr, "/events.txt"}, Format{"--csv", "/events.csv"},
                                 Format{"--json", "/events.jsonl"}}) {
        std::vector<std::string> args{"COM4", "events", "--all", "-o", folder + format.file};
        if (format.option) {
            args.push_back(format.option);
        }
        ASSERT_EQ(run(args).result.exitStatus, 0);
    }
    // The script named by KELO_CLI_PARSE_BACK gets the three files, and exit status 0 means they
    // parse back to the same events.
    const std::string command = std::string("python3 ") + KELO_CLI_PARSE_BACK + " '" + folder +
                                "/events.txt' '" + folder + "/events.csv' '" + folder +
                                "/events.jsonl'";
    const int status = std::system(command.c_str());
    ::unsetenv("TZ");
    EXPECT_EQ(status, 0) << command;
}

}  // namespace
}  // namespace configcli
