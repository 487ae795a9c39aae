// kelo-config-cli as a user runs it: a separate process against the simulated
// device, at the engine's own rate.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "DeviceSimulator.h"
#include "KeloVersion.h"
#include "TimeText.h"
#include "testing/TempConfigHome.h"

extern char** environ;

namespace {

constexpr int kDeviceCom = 7;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KeloConfigCli : public ::testing::Test {
protected:
    // Starts the tool with its output and messages going into files.
    pid_t start(const std::vector<std::string>& args) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, outPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, errPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> argv{const_cast<char*>(KELO_CONFIG_CLI_PATH)};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, KELO_CONFIG_CLI_PATH, &files, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

    // The wait status once the process has ended, waiting at most `timeoutMs`
    // (then -1, and the process is killed).
    int waitForEnd(pid_t pid, int timeoutMs) {
        const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidFd >= 0) {
            pollfd ended{pidFd, POLLIN, 0};
            const bool done = ::poll(&ended, 1, timeoutMs) == 1;
            ::close(pidFd);
            if (!done) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                return -1;
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    int run(const std::vector<std::string>& args) {
        const pid_t pid = start(args);
        return pid < 0 ? -1 : waitForEnd(pid, 60000);
    }

    void startDevice() {
        devicesim::DeviceSimulator::Options options;
        options.seedLog = false;
        options.worldClock = [] { return std::int64_t{1372680309}; };
        device = std::make_unique<devicesim::DeviceSimulator>(options);
        ASSERT_TRUE(device->ok()) << device->error();
        ASSERT_TRUE(device->registerAs(kDeviceCom));
        // A full log: the download would take five and a half minutes.
        device->withDevice([](devicesim::DeviceModel& model) {
            for (int i = 0;
                 i < devicesim::DeviceModel::kLogSize / devicesim::DeviceModel::kRecordSize; ++i) {
                model.addEvent(static_cast<std::uint32_t>(1372680309 - 60 * i),
                               devicesim::EventCode::InputChange, 0x04);
            }
        });
    }

    std::string outPath() const { return home.root() + "/stdout"; }
    std::string errPath() const { return home.root() + "/stderr"; }

    platform::testing::TempConfigHome home;  // the child finds COM7 through it too
    std::unique_ptr<devicesim::DeviceSimulator> device;
};

TEST_F(KeloConfigCli, HelpVersionAndWrongArguments) {
    int status = run({"--help"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(outPath()).rfind("usage: kelo-config-cli COMn COMMAND [options]\n", 0), 0u);

    status = run({"--version"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(outPath()), std::string("kelo-config-cli ") + kKeloSuiteVersion + "\n");

    status = run({"COM12", "status"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_EQ(readFile(outPath()), "");
    EXPECT_EQ(readFile(errPath()),
              "kelo-config-cli: not a port: COM12 (expected COM1 to COM9, or 1 to 9)\n"
              "Try 'kelo-config-cli --help'.\n");
}

TEST_F(KeloConfigCli, StopSignalsEndTheDownloadPromptlyAndTheNextRunWorks) {
    startDevice();
    const std::string file = home.root() + "/log.txt";
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::size_t before = device->requestCount();
        const pid_t pid = start({"COM7", "events", "--all", "--output", file});
        ASSERT_GT(pid, 0);
        // A few records into the download.
        ASSERT_TRUE(device->waitForRequests(before + 4, 10000));
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(pid, signal);
        const int status = waitForEnd(pid, 2000);
        const auto took = std::chrono::steady_clock::now() - signalled;
        ASSERT_NE(status, -1) << "still running 2 s after signal " << signal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
        // The loop looks between two ticks of 120 ms; the rest is the system's.
        EXPECT_LT(took, std::chrono::milliseconds(1000));
        EXPECT_EQ(readFile(errPath()),
                  "kelo-config-cli: interrupted; COM7 is closed and nothing was written\n");
        struct stat info {};
        EXPECT_NE(::stat(file.c_str(), &info), 0) << "no output file";

        // The port is free again: the clock is set to the PC's time.
        const std::int64_t pcBefore = std::time(nullptr);
        const int next = run({"COM7", "set-clock"});
        EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << readFile(errPath());
        const std::int64_t clock = device->withDevice(
            [](devicesim::DeviceModel& model) { return std::int64_t{model.clock()}; });
        EXPECT_GE(clock, pcBefore);
        EXPECT_LE(clock, std::time(nullptr));
        EXPECT_EQ(readFile(outPath()).rfind("Time:", 0), 0u);
    }
}

// watch as a technician runs it: the status at once, then what changes on the
// device, until Ctrl-C; the events logged before the start are not repeated.
TEST_F(KeloConfigCli, WatchPrintsStatusChangesAndNewEventsUntilCtrlC) {
    devicesim::DeviceSimulator::Options options;
    options.worldClock = [] { return std::int64_t{1372680309}; };
    device = std::make_unique<devicesim::DeviceSimulator>(options);  // with ten days of events
    ASSERT_TRUE(device->ok()) << device->error();
    ASSERT_TRUE(device->registerAs(kDeviceCom));
    const pid_t pid = start({"COM7", "watch"});
    ASSERT_GT(pid, 0);
    // The first poll cycle (log pointer, status, clock, status) has been answered.
    ASSERT_TRUE(device->waitForRequests(5, 20000));
    device->withDevice([](devicesim::DeviceModel& model) {
        model.status = 0x87;
        model.addEvent(1372680309, devicesim::EventCode::InputChange, 0x85);
    });
    // The rest of this cycle, the next one's log pointer, the event it finds
    // and the next status have been answered and printed.
    ASSERT_TRUE(device->waitForRequests(device->requestCount() + 8, 20000));
    ::kill(pid, SIGINT);
    const int status = waitForEnd(pid, 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(readFile(errPath()), "kelo-config-cli: stopped; COM7 is closed\n");

    const std::string lines = readFile(outPath());
    const std::string before =
        "Status: BattOk on, MainsOk on, Ready on, Heat off, HtError off, LowOk off, FluidOk on, "
        "SysOk on\r\n";
    const std::string after =
        "Status: BattOk on, MainsOk on, Ready on, Heat off, HtError off, LowOk off, FluidOk off, "
        "SysOk on\r\n";
    const std::string event = "Event = Input Change at           " +
                              devicelink::formatDate(1372680309) + " " +
                              devicelink::formatTime(1372680309) +
                              "  ***Inputs = smoke on,set off,fire off,aux-in off,test off,Case "
                              "closed,CS off,PIR on,\r\n";
    const auto first = lines.find(before);
    ASSERT_NE(first, std::string::npos) << lines;
    EXPECT_NE(lines.find(after, first), std::string::npos) << lines;
    EXPECT_NE(lines.find(event, first), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;

    // The port was released: the next run reads the settings.
    const int next = run({"COM7", "settings"});
    EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << readFile(errPath());
    EXPECT_EQ(readFile(outPath()).rfind("[Kelo Settings]\r\n", 0), 0u);
}

}  // namespace
