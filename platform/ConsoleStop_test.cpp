// Stop requests on the Windows console: what each event asks of the program, and
// a real Ctrl+C delivered to this process.
#include "ConsoleStop_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "StopSignals.h"

namespace platform {
namespace {

TEST(ConsoleStop, EveryStopEventRaisesTheFlagAndOnlyAClosingConsoleIsHeld) {
    struct Case {
        DWORD event;
        int signal;
        bool held;
    };
    const Case cases[] = {
        {CTRL_C_EVENT, SIGINT, false},        {CTRL_BREAK_EVENT, SIGBREAK, false},
        {CTRL_CLOSE_EVENT, SIGTERM, true},    {CTRL_LOGOFF_EVENT, SIGTERM, true},
        {CTRL_SHUTDOWN_EVENT, SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const std::optional<ConsoleStop> stop = consoleStopFor(c.event);
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->signal, c.signal);
        if (c.held) {
            // Long enough for the stop message and the port's release, and
            // within the five seconds after which Windows ends the process.
            EXPECT_GE(stop->holdMs, 1000u);
            EXPECT_LT(stop->holdMs, 5000u);
        } else {
            EXPECT_EQ(stop->holdMs, 0u);
        }
    }
    EXPECT_FALSE(consoleStopFor(7).has_value());  // no event Windows sends for a stop
}

TEST(ConsoleStop, CtrlCOnTheConsoleRaisesTheFlagAndTheProcessGoesOn) {
    // The test may run without a console of its own (output into a pipe).
    if (::GetConsoleWindow() == nullptr && !::AllocConsole()) {
        GTEST_SKIP() << "no console for this process";
    }
    catchStopSignals();
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stopSignal() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(stopSignal(), SIGINT);
}

}  // namespace
}  // namespace platform
