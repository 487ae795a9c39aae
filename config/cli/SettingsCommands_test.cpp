// kelo-config-cli settings and apply, in-process against two simulated devices
// on pseudo-terminals, on a clock that does not wait out the ticks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ConfigCli.h"
#include "DeviceSettingsFile.h"
#include "DeviceSimulator.h"
#include "testing/CliRunner.h"
#include "testing/SimulatedTickClock.h"
#include "testing/TempConfigHome.h"

namespace configcli {
namespace {

using testing::CliRun;
using testing::readFile;

// Two simulators registered as COM4 and COM5; device 0 is given settings that differ in every line
// from device 1's, so a copy shows in each of them.
class SettingsCommands : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            devicesim::DeviceSimulator::Options options;
            options.gapMilliseconds = 50;
            options.seedLog = false;
            devices[i] = std::make_unique<devicesim::DeviceSimulator>(options);
            ASSERT_TRUE(devices[i]->ok()) << devices[i]->error();
            ASSERT_TRUE(devices[i]->registerAs(4 + i));
        }
        // Settings that differ from the other device's in every line.
        devices[0]->withDevice([](devicesim::DeviceModel& device) {
            // The literal is split so that the hex escape ends before the e, which would otherwise
            // be read as one more hex digit.
            device.name =
                "Bay 7 \xC4u\xDF"
                "ere";
            device.timers = {7, 90, 20, 45};
            device.modeBlock = {0x01, 0x00, 0x01, 0x01, 0xF0, 0x35};
        });
    }

    // Each run gets a fresh simulated clock bound to the device it talks to.
    CliRun run(int device, const std::vector<std::string>& args) {
        testing::SimulatedTickClock clock(devices[device].get());
        return testing::runCli(args, clock);
    }

    // Writes the text into the temporary home and returns its path.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = home.root() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    platform::testing::TempConfigHome home;
    std::unique_ptr<devicesim::DeviceSimulator> devices[2];
};

TEST_F(SettingsCommands, SettingsOfOneDeviceAppliedToAnotherMakeBothHoldTheSame) {
    for (const char* format : {"--ini", "--json"}) {
        SCOPED_TRACE(format);
        // The format flag becomes part of the name: home/unit--ini, then home/unit--json.
        const std::string file = home.root() + "/unit" + format;
        const CliRun read = run(0, {"COM4", "settings", format, "-o", file});
        ASSERT_EQ(read.result.exitStatus, 0) << read.err;
        // Counted first, so that only the requests apply sends are compared.
        const std::size_t before = devices[1]->requestCount();
        const CliRun applied = run(1, {"COM5", "apply", file});
        ASSERT_EQ(applied.result.exitStatus, 0) << applied.err;
        EXPECT_EQ(applied.out, "COM5 holds every setting of " + file + "\r\n");
        EXPECT_EQ(applied.err, "");
        // The writes and the read-backs of Write, and nothing else.
        std::vector<int> codes;
        for (const auto& request : devices[1]->receivedRequests()) {
            // The third byte of each request received is taken as its code.
            codes.push_back(request[2]);
        }
        EXPECT_EQ(std::vector<int>(codes.begin() + static_cast<long>(before), codes.end()),
                  (std::vector<int>{4, 8, 10, 12, 13, 3, 9, 11, 7, 1}));

        const CliRun first = run(0, {"COM4", "settings", format});
        const CliRun second = run(1, {"COM5", "settings", format});
        // The settings printed on stdout match, byte for byte, the file that -o wrote.
        EXPECT_EQ(first.out, readFile(file));
        EXPECT_EQ(second.out, first.out);
        EXPECT_NE(first.out.find("run"), std::string::npos);
    }
    // After both rounds, device 1 holds device 0's timers.
    EXPECT_EQ(devices[1]->withDevice([](devicesim::DeviceModel& d) { return d.timers; }),
              (std::array<std::uint8_t, 4>{7, 90, 20, 45}));
}

TEST_F(SettingsCommands, ApplyRefusesABadFileWithItsLineAndReasonAndSendsNothing) {
    const std::string goodPath = home.root() + "/good.ini";
    ASSERT_EQ(run(0, {"COM4", "settings", "-o", goodPath}).result.exitStatus, 0);
    const std::string good = readFile(goodPath);
    // Copies the good file with the first occurrence of one text replaced.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {replaced("run = 45", "run = 45\r\nspeed = 3"), ":7: unknown key: speed"},
        {replaced("run = 45", "run = 7000"),
         ":6: run: Please enter an integer between 0 and 6500."},
        {replaced("run = 45", "run = 5"), ":6: run: Run Timer range is 6s to 59s"},
        {replaced("retrig = 90", "retrig = 50"), ":4: retrig: Retrig minimum is 85"},
        {replaced("run = 45", "run = ten"), ":6: run: Please enter an integer."},
        {replaced("aux_in = Panic", "aux_in = Remote"),
         ":9: aux_in: \"Remote\" is not one of Panic, SAI"},
        {replaced("power_save = on", "power_save = maybe"), ":8: power_save: expected on or off"},
        {replaced("run = 45\r\n", ""), ": the file has no run"},
        {replaced("[Kelo Settings]", "[Settings]"),
         ":1: unknown section [Settings] (expected [Kelo Settings])"},
        {"{\n  \"run\": \"ten\"\n}\n", ":2: run: expected a number"},
        {"{\n  \"name\": \"x\",\n  \"name\": \"y\"\n}\n", ":3: name is given twice"},
        {"{\n  \"name\": \"" + std::string(17, 'x') + "\"\n}\n",
         ":2: name: longer than 16 characters"},
    };
    // The JSON cases are also written to bad.ini, so the reader tells the format from the text,
    // not from the file name.
    for (const Case& c : cases) {
        const std::string path = write("bad.ini", c.text);
        const std::size_t before = devices[1]->requestCount();
        const CliRun applied = run(1, {"COM5", "apply", path});
        EXPECT_EQ(applied.result.exitStatus, 1) << c.reason;
        EXPECT_EQ(applied.err, "kelo-config-cli: " + path + c.reason + "; nothing was sent\n");
        EXPECT_EQ(applied.out, "");
        // An unchanged request count means the refusal came before anything was sent to the
        // device.
        EXPECT_EQ(devices[1]->requestCount(), before) << c.reason;
    }
}

// The window's Write sends 2 for an address the device does not take; the
// comparison then says so instead of reporting success.
TEST_F(SettingsCommands, ApplyNamesEachSettingTheDeviceDoesNotHold) {
    const std::string path = home.root() + "/unit.ini";
    ASSERT_EQ(run(0, {"COM4", "settings", "-o", path}).result.exitStatus, 0);
    std::string text = readFile(path);
    // 11 is the length of "address = 7".
    text.replace(text.find("address = 7"), 11, "address = 12");
    write("unit.ini", text);
    const CliRun applied = run(1, {"COM5", "apply", path});
    EXPECT_EQ(applied.result.exitStatus, 1);
    EXPECT_EQ(applied.out, "");
    EXPECT_EQ(applied.err, "kelo-config-cli: COM5 does not hold every setting of " + path +
                               ":\naddress: the file has 12, the device holds 2\n");
}

TEST(SettingsFile, BothFormsReadBackWhatTheyWrite) {
    devicelink::SettingsRecord settings;
    settings.name = " Lager \xE4u\xDF \"3\" ";
    settings.address = 9;
    settings.retrig = 0;
    settings.run = 59;
    settings.backStop = 2;
    settings.auxIn = 0;
    settings.auxOut = 1;
    settings.mainFault = 1;
    settings.trigRelay = 1;
    settings.fanControl = 3;
    settings.auxOutContact = {false, true};
    settings.mainFaultContact = {false, false};
    settings.trigRelayContact = {true, true};
    settings.voltageApplied = false;
    settings.powerSave = true;
    settings.faultSuppress = true;
    // The INI and JSON texts go through the same reader, and each must give back every field
    // unchanged.
    for (const std::string& text : {settingsIni(settings), settingsJson(settings)}) {
        SettingsFileRefusal refusal;
        const auto read = readSettingsFile(text, refusal);
        ASSERT_TRUE(read) << refusal.line << ": " << refusal.reason << "\n" << text;
        EXPECT_EQ(*read, settings) << text;
        // An exact round trip leaves settingsDifferences with nothing to report.
        EXPECT_EQ(settingsDifferences(settings, *read), "");
    }
    // A mode the window has no item for is written as the device's number,
    // which no file may ask for.
    settings.trigRelay = 5;
    SettingsFileRefusal refusal;
    EXPECT_FALSE(readSettingsFile(settingsIni(settings), refusal));
    EXPECT_EQ(refusal.reason, "trig_relay: \"5\" is not one of Smoke Active, BackStop");
}

}  // namespace
}  // namespace configcli
