// The chip on a pseudo-terminal, in real time: the line that kelofw-cli opens
// as COMn leads through a USB serial adapter to the chip's USART0.
//
// Simulated time is paced to the wall clock: the bench sleeps when the chip is
// ahead and measures how far it falls behind when the machine is too slow. The
// adapter's own transmit buffer holds what the PC wrote and puts it on the line
// at the line rate in simulated time, so a slow simulation slows the run but
// never makes the receiver overflow where a real chip would not. Towards the PC,
// the adapter releases bytes only at its latency timer's ticks.
//
// The PC is taken to answer at once: when the chip's bytes are released, the
// chip waits (in simulated time) until the PC has read them and has had a
// moment to write, and what it wrote enters the line at the very cycle the
// bytes were released. So the bench shows the tightest timing a sender can
// cause, whatever the load on the machine running it. The time the PC took to
// answer still counts: the chip's clock starts again that much later against
// the wall clock, as a real chip would get the answer that much later.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "ChipSimulation.h"
#include "PortLease.h"
#include "PseudoTerminal.h"

namespace chipbench {

struct BenchOptions {
    ChipOptions chip;
    int com = 0;              // the COM number to register; 0: none
    std::string registryIni;  // empty: the user's ports.ini
    int latencyMs = 0;        // the adapter's latency timer; 0: bytes cross at once
};

struct PacingFigures {
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    double maxLagMs = 0;         // the furthest the chip fell behind the wall clock
    double secondsBehind = 0;    // wall time spent more than a millisecond behind
    double pcAnswerSeconds = 0;  // the PC's time to answer, added to the chip's timeline
};

class ChipBench {
public:
    explicit ChipBench(BenchOptions options);
    ~ChipBench();
    ChipBench(const ChipBench&) = delete;
    ChipBench& operator=(const ChipBench&) = delete;

    // Opens the pseudo-terminal and registers the COM number. False with
    // error() set when it cannot, or when the chip could not be made.
    bool start();
    const std::string& error() const { return m_error; }
    const std::string& linePath() const { return m_line.linePath(); }

    // Runs the chip until `stopRequested` answers true or the CPU stops.
    void run(const std::function<bool()>& stopRequested);
    bool cpuStopped() const { return m_cpuStopped; }

    ChipSimulation& chip() { return m_chip; }
    const PacingFigures& pacing() const { return m_pacing; }
    std::uint64_t bytesFromPc() const { return m_bytesFromPc; }
    std::uint64_t bytesToPc() const { return m_bytesToPc; }

private:
    bool takeBytesFromPc();
    // Moves the transmitted bytes to the adapter and writes those due; true
    // when some were written.
    bool releaseBytesToPc();
    // The wall time the PC took to answer the bytes just released; 0 when it
    // did not answer.
    std::int64_t waitForPcAnswer(const std::function<bool()>& stopRequested);
    std::uint64_t nextStop() const;

    BenchOptions m_options;
    ChipSimulation m_chip;
    platform::PseudoTerminal m_line;
    platform::PortLease m_lease;
    std::string m_error;
    int m_lineWatch = -1;  // the line's end, opened here to see what the PC has not read
    bool m_readerAbsent = false;
    std::uint64_t m_tickCycles = 0;
    std::deque<TimedByte> m_towardsPc;  // with the cycle at which the adapter releases each
    std::uint64_t m_bytesFromPc = 0;
    std::uint64_t m_bytesToPc = 0;
    bool m_cpuStopped = false;
    PacingFigures m_pacing;
};

}  // namespace chipbench
