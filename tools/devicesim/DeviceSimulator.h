// The simulated device on a pseudo-terminal: the configuration tool opens the
// slave side as its COM port, the simulator answers on the master side from its
// own thread.
//
// A pseudo-terminal carries no line break, so requests are framed by time: bytes
// that arrive after a quiet gap start a new request, and a fragment shorter than
// a frame is thrown away when the gap comes. Twelve bytes make a request, which
// is answered at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DeviceModel.h"
#include "PortLease.h"
#include "PseudoTerminal.h"

namespace devicesim {

class DeviceSimulator {
public:
    struct Options {
        int gapMilliseconds = 20;  // quiet time that ends a fragment
        bool seedLog = true;       // start with a realistic event log
        DeviceModel::WorldClock worldClock;
        // Called on the simulator's thread after each request with the number of
        // bytes answered (0 for silence), e.g. to print a trace.
        std::function<void(const Request&, std::size_t)> onRequest;
    };

    DeviceSimulator();
    explicit DeviceSimulator(Options options);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // False (with error()) when no pseudo-terminal could be had.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& slavePath() const { return m_line.linePath(); }

    // Makes COM`number` name this line in the port registry at `iniPath` (the
    // registry's default file when empty); the number is given back as it was
    // when the simulator ends. Refused for a number a real device present now
    // holds; registrationError() then says why.
    bool registerAs(int number, const std::string& iniPath = {});
    const std::string& registrationError() const { return m_lease.error(); }

    // Runs `change` on the device while the simulator's thread waits: add
    // events, change the status, set a fault, read what was written.
    template <typename Change>
    decltype(auto) withDevice(Change&& change) {
        std::lock_guard lock(m_mutex);
        return change(m_model);
    }

    // Every complete request received so far, oldest first.
    std::vector<Request> receivedRequests() const;
    std::size_t requestCount() const;
    // Waits until `count` requests have been handled: the answer is decided
    // and on its way (or the device stays silent, or the line is dropped).
    // False when `timeoutMs` ran out first.
    bool waitForRequests(std::size_t count, int timeoutMs) const;
    // Bytes sent in answer to the latest request.
    std::size_t lastAnswerSize() const;
    // Waits until `count` fragments have been thrown away.
    bool waitForDiscards(std::size_t count, int timeoutMs) const;

    // Drops the line as an unplugged cable would: the slave side sees a hang-up.
    void hangUp();
    bool hungUp() const;

private:
    void run();
    void handleBytes(const std::uint8_t* bytes, std::size_t count);
    void handleRequest(const Request& request);
    void dropLine();
    void wake();

    Options m_options;
    platform::PseudoTerminal m_line;
    int m_wakePipe[2] = {-1, -1};
    std::string m_error;
    platform::PortLease m_lease;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    DeviceModel m_model;
    std::vector<Request> m_received;
    std::size_t m_lastAnswerSize = 0;
    std::size_t m_discarded = 0;
    bool m_stop = false;
    bool m_hangUpWanted = false;
    bool m_hungUp = false;

    // Owned by the thread.
    std::vector<std::uint8_t> m_partial;
    long long m_lastByteAt = 0;

    std::thread m_thread;
};

}  // namespace devicesim
