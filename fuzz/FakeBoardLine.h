// The uploader's line played without a device: a board's bootloader (the
// simulator's protocol logic) behind a port whose replies a fuzz input may bend,
// and ticks that fall due at once, so that a wait for a reply that never comes
// ends without waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "BootProtocol.h"
#include "PortRegistry.h"
#include "TickSource.h"
#include "UploaderPort.h"

namespace fuzzing {

class InstantTicks : public kelofw::TickSource {
public:
    int waitForDataOrTick(platform::WaitHandle) override { return 1; }
};

// What reaches the uploader after a command: the board's own reply, or
// something else in its place.
enum class LineAction { Answer, Silence, Garbage, CutShort, HangUp, Interrupt };

class FakeBoardLine : public kelofw::UploaderPort {
public:
    FakeBoardLine() : kelofw::UploaderPort(m_noRegistry) {}

    // Decides, for each command written, what comes back; `garbage` gives the
    // bytes for LineAction::Garbage. The board answers everything by default.
    std::function<LineAction()> nextAction = [] { return LineAction::Answer; };
    std::function<std::string()> garbage = [] { return std::string(); };
    // Called for LineAction::Interrupt (the window closing mid-wait).
    std::function<void()> interrupt = [] {};

    void openPort(int, unsigned) override {
        ++opens;
        m_open = true;
        m_gone = false;
        m_pending.clear();
    }
    void writeBytes(const kelofw::Bytes& command) override {
        if (!m_open) {
            ++writesWhileClosed;
            return;
        }
        ++writes;
        if (m_gone) {
            return;
        }
        std::string reply;
        for (const char c : command) {
            const auto step = board.feed(static_cast<std::uint8_t>(c));
            reply.append(step.reply.begin(), step.reply.end());
        }
        switch (nextAction()) {
            case LineAction::Answer:
                m_pending += reply;
                break;
            case LineAction::Silence:
                break;
            case LineAction::Garbage:
                m_pending += garbage();
                break;
            case LineAction::CutShort:
                m_pending += reply.substr(0, reply.empty() ? 0 : reply.size() - 1);
                break;
            case LineAction::HangUp:
                m_gone = true;
                m_pending.clear();
                break;
            case LineAction::Interrupt:
                m_pending += reply;
                interrupt();
                break;
        }
    }
    kelofw::Bytes readBytes() override {
        const kelofw::Bytes taken = m_pending.substr(0, kelofw::kReadChunk);
        m_pending.erase(0, taken.size());
        return taken;
    }
    void closePort() override {
        m_open = false;
        m_pending.clear();
    }
    bool isOpen() const override { return m_open; }
    bool isGone() const override { return m_open && m_gone; }
    platform::WaitHandle waitHandle() const override { return {}; }

    bootsim::BootProtocol board;
    int opens = 0;
    int writes = 0;
    int writesWhileClosed = 0;

private:
    platform::PortRegistry m_noRegistry{"/nonexistent/ports.ini", "/nonexistent"};
    bool m_open = false;
    bool m_gone = false;
    kelofw::Bytes m_pending;
};

}  // namespace fuzzing
