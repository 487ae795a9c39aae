// Gives a simulator's line back to the next client after one that died holding it.
//
// A program that opens a terminal for exclusive use (TIOCEXCL) clears that mode
// when it closes the port. A program that is killed cannot, and the mode
// belongs to the terminal, not to the program's descriptor: while a simulator
// keeps its pseudo-terminal's line open, every later open by an ordinary user
// then fails with "Device or resource busy". This watch notices each close of
// the line and, once no descriptor but the simulator's own is left, clears the
// mode through that descriptor.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class ExclusiveModeReset {
public:
    // `linePath` is what clients open; `heldLine` the simulator's own
    // descriptor of it, which must stay open while this object lives.
    ExclusiveModeReset(std::string linePath, int heldLine);
    ~ExclusiveModeReset();
    ExclusiveModeReset(const ExclusiveModeReset&) = delete;
    ExclusiveModeReset& operator=(const ExclusiveModeReset&) = delete;

    // False, with error() saying why, when the line cannot be watched.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // How often the mode was cleared after the last client had gone.
    int resets() const;
    // Waits until resets() reaches `count` or `timeoutMs` passed; true if it did.
    bool waitForResets(int count, int timeoutMs) const;

private:
    void watch();
    void onLineClosed();

    std::string m_linePath;
    int m_heldLine;
    int m_notify = -1;
    int m_wakePipe[2] = {-1, -1};
    std::string m_error;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_resetsChanged;
    int m_resets = 0;
};

}  // namespace platform
