// Test helper for the window suites, which also run on Windows: the simulated
// device and board, the pseudo-terminal pairs and the other program holding a
// line all need a pseudo-terminal, which a Windows program cannot have.
//
// KELO_NEEDS_PSEUDO_TERMINAL() begins each test function that uses one; on
// Windows it skips the test with that reason (QtTest must be included first).
// KELO_NEEDS_POSIX_FOLDER_MODES() likewise begins a test that needs a folder
// this user cannot write into. On Windows the stand-ins below take the place
// of the pseudo-terminal helpers so that the skipped tests still compile: none
// of them gives a line, and nothing they return is ever used.
#pragma once

#ifndef _WIN32

#define KELO_NEEDS_PSEUDO_TERMINAL() \
    do {                             \
    } while (false)
#define KELO_NEEDS_POSIX_FOLDER_MODES() \
    do {                                \
    } while (false)

#else

#define KELO_NEEDS_PSEUDO_TERMINAL() QSKIP("needs a pseudo-terminal for the simulated device")
// A folder made read-only still takes new files on Windows.
#define KELO_NEEDS_POSIX_FOLDER_MODES() QSKIP("needs POSIX folder modes to refuse a write")

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelo::testing::detail {
inline const std::string kNoPseudoTerminal = "no pseudo-terminal on this system";
}

namespace platform::testing {

class PtyPair {
public:
    const std::string& slavePath() const { return m_path; }
    std::vector<std::uint8_t> receive(std::size_t, int) { return {}; }

private:
    std::string m_path;
};

class OtherProgram {
public:
    OtherProgram(const std::string&, bool, bool) {}
    bool holding() const { return false; }
    int pid() const { return -1; }
};

inline std::string ownCommandName() {
    return {};
}

}  // namespace platform::testing

namespace devicesim {

using Request = std::array<std::uint8_t, 12>;

class DeviceSimulator {
public:
    struct Options {
        int gapMilliseconds = 20;
    };
    // What the tests read from the simulated device.
    struct Device {
        int logPointer() const { return 0; }
        std::array<std::uint8_t, 4> timers{};
    };

    DeviceSimulator() = default;
    explicit DeviceSimulator(Options) {}
    bool ok() const { return false; }
    const std::string& error() const { return kelo::testing::detail::kNoPseudoTerminal; }
    bool registerAs(int, const std::string& = {}) { return false; }
    template <typename Change>
    decltype(auto) withDevice(Change&& change) {
        return change(m_device);
    }
    std::vector<Request> receivedRequests() const { return {}; }
    std::size_t requestCount() const { return 0; }

private:
    Device m_device;
};

}  // namespace devicesim

namespace devicelink::testing {

template <typename Engine>
bool tickAndWaitForAnswer(Engine&, const devicesim::DeviceSimulator&) {
    return false;
}

}  // namespace devicelink::testing

namespace bootsim {

struct BootSimOptions {
    int com = 0;
    std::string board = "KELOINT";
    struct {
        int badFlashOffset = -1;
    } faults;
};

class BootSimulator {
public:
    explicit BootSimulator(BootSimOptions) {}
    bool start() { return false; }
    const std::string& error() const { return kelo::testing::detail::kNoPseudoTerminal; }
    std::array<std::uint8_t, 16384> flash() const { return {}; }
    std::uint8_t lockByte() const { return 0; }
    std::string commandLog() const { return {}; }
    int count(char) const { return 0; }
};

}  // namespace bootsim

// Asked only by tests that are skipped on Windows.
inline int geteuid() {
    return 0;
}

#endif
