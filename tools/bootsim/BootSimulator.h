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
#include <cstdio>
#include <deque>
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
    // A USB serial adapter between the uploader and the board: the board's
    // bytes wait for its next latency tick and reach the uploader in a burst;
    // the uploader's go out at once. 0: none. Implies pacing.
    double latencyMs = 0;
    // The board's hardware: its UART holds at most three unread bytes (a two-byte
    // FIFO and the shift register; a byte whose start bit finds them taken is
    // lost, an overrun), its transmitter two (the data register and the shift
    // register, emptied at the line rate): its program waits for room before
    // each reply byte and reads nothing meanwhile, nor while it writes a page or
    // erases. Implies pacing.
    bool hardware = false;
    std::string registryIni;  // empty: the user's ports.ini
    // Every command taken is added to this file as a line: its letter and its
    // argument bytes in hexadecimal ("A 01 00", "c 3F", "R"). Empty: none.
    std::string commandLogFile;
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
    // Nothing more will come from the board until the uploader sends again: a
    // reply was withheld and everything before it has been delivered.
    bool silenced() const;
    // Blocks until a fault has silenced the board (true) or `timeoutMs` passed,
    // so that a test can act while the uploader waits for the withheld reply.
    bool waitUntilSilenced(int timeoutMs);
    bool hungUp() const { return m_hungUp.load(); }
    // Bytes that crossed the line in both directions.
    std::uint64_t lineBytes() const { return m_lineBytes.load(); }
    // Of those, the bytes towards the board.
    std::uint64_t inboundBytes() const { return m_inboundBytes.load(); }
    // Time one byte takes on the line (start, 8 data bits, stop).
    double byteSeconds() const { return 10.0 / m_options.baud; }
    // Bytes the board's receiver lost because three unread bytes filled it.
    std::uint64_t overruns() const { return m_overruns.load(); }
    // Time the board spent writing pages and erasing, in seconds.
    double busySeconds() const { return static_cast<double>(m_busyNs.load()) / 1e9; }

    // Blocks until the simulator stops answering: the line hung up, or stop().
    void waitUntilFinished();

private:
    void run();
    void serve();
    void handle(const std::uint8_t* bytes, std::size_t count);
    void handlePaced(const std::uint8_t* bytes, std::size_t count, std::int64_t readAt);
    bool receive(std::int64_t startBit, std::int64_t arrival, std::int64_t& takenAt);
    void schedule(const Bytes& reply, std::int64_t from);
    bool deliverDue();
    std::int64_t nextLatencyTick(std::int64_t at) const;
    bool isPaced() const {
        return m_options.paced || m_options.hardware || m_options.latencyMs > 0;
    }
    void writeAll(const std::uint8_t* data, std::size_t size);
    // Adds the command just taken to the command log file; under m_mutex.
    void logCommand();
    void hangUp();

    BootSimOptions m_options;
    mutable std::mutex m_mutex;
    BootProtocol m_protocol;

    int master() const { return m_line ? m_line->master() : -1; }

    std::optional<platform::PseudoTerminal> m_line;
    std::FILE* m_commandLog = nullptr;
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
    std::atomic<std::uint64_t> m_inboundBytes{0};
    std::atomic<std::uint64_t> m_overruns{0};
    std::atomic<std::int64_t> m_busyNs{0};

    // Pacing, all in steady-clock ns. Everything is reckoned from when the
    // uploader's bytes were read, not from when this thread happens to wake, so
    // that a late wake-up does not shift the line's timing.
    std::int64_t m_start = 0;           // the adapter's latency ticks count from here
    std::int64_t m_inboundFree = 0;     // the last byte towards the board has arrived
    std::int64_t m_outboundFree = 0;    // the last reply byte has left the board's line
    std::int64_t m_boardFree = 0;       // the board's program may take its next byte
    std::int64_t m_txStart = 0;         // the last reply byte began to shift out
    std::int64_t m_lastDelivered = 0;   // when the last burst reached the uploader's side
    std::deque<std::int64_t> m_unread;  // when the bytes in the receiver are taken
    struct Delivery {
        std::int64_t at = 0;  // when the byte reaches the uploader's side
        std::uint8_t byte = 0;
        bool hangUp = false;  // instead of a byte: the line dies here
    };
    std::deque<Delivery> m_deliveries;
    std::atomic<std::size_t> m_pending{0};
    std::size_t m_unfed = 0;  // read from the line, not yet fed to the protocol; guarded by m_mutex
};

}  // namespace bootsim
