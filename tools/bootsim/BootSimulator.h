// A simulated bootloader on a pseudo-terminal, entered in the port registry under a
// COM number so that the uploader opens it like a real board's port.
//
// The protocol runs in a thread of its own. Tests read the flash and the counters
// while it runs; everything they read is guarded.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BootFaults.h"
#include "BootProtocol.h"
#include "PortLease.h"
#include "PseudoTerminal.h"

namespace bootsim {

struct BootSimOptions {
    int com = 0;  // registry number to take; 0 registers nothing
    std::string board = "KELOINT";
    BootFaults faults;
    bool paced = false;  // bytes cost their line time at `baud`
    unsigned baud = 19200;
    std::string registryIni;  // empty: the user's ports.ini
};

class BootSimulator {
public:
    explicit BootSimulator(BootSimOptions options);
    ~BootSimulator();  // stops, gives the number back as it was, closes the line
    BootSimulator(const BootSimulator&) = delete;
    BootSimulator& operator=(const BootSimulator&) = delete;

    // Opens the pseudo-terminal, registers the number and starts answering.
    // Returns false and sets error() when it cannot, or when the number belongs
    // to a real device that is present now.
    bool start();
    void stop();

    const std::string& error() const { return m_error; }
    const std::string& slavePath() const { return m_slavePath; }
    int com() const { return m_options.com; }

    std::array<std::uint8_t, kFlashSize> flash() const;
    std::uint8_t lockByte() const;
    bool lockWritten() const;
    std::vector<int> programmedPages() const;
    // Every command letter taken, in order.
    std::string commandLog() const;
    int count(char command) const;
    // Nothing more will come from the board until the uploader sends again.
    bool silenced() const;
    // Blocks until a fault has silenced the board (true) or `timeoutMs` passed,
    // so that a test can act while the uploader waits for the withheld reply.
    bool waitUntilSilenced(int timeoutMs);
    bool hungUp() const { return m_hungUp.load(); }
    // Bytes that crossed the line in both directions.
    std::uint64_t lineBytes() const { return m_lineBytes.load(); }
    // Time one byte takes on the line (start, 8 data bits, stop).
    double byteSeconds() const { return 10.0 / m_options.baud; }

    // Blocks until the simulator stops answering: the line hung up, or stop().
    void waitUntilFinished();

private:
    void run();
    void serve();
    void handle(const std::uint8_t* bytes, std::size_t count);
    void sendReply(const Bytes& reply);
    void writeAll(const std::uint8_t* data, std::size_t size);
    void hangUp();

    BootSimOptions m_options;
    mutable std::mutex m_mutex;
    BootProtocol m_protocol;

    int master() const { return m_line ? m_line->master() : -1; }

    std::optional<platform::PseudoTerminal> m_line;
    int m_wakePipe[2] = {-1, -1};
    std::string m_slavePath;
    std::string m_error;
    platform::PortLease m_lease;
    std::thread m_thread;
    std::condition_variable m_finishedChanged;
    bool m_running = false;   // from start() until stop(); guarded by m_mutex
    bool m_finished = false;  // the thread has ended; guarded by m_mutex
    std::atomic<bool> m_hungUp{false};
    std::atomic<std::uint64_t> m_lineBytes{0};

    // Pacing: when each direction of the line is next free, in steady-clock ns.
    std::int64_t m_inboundFree = 0;
    std::int64_t m_outboundFree = 0;
};

}  // namespace bootsim
