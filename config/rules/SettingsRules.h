// The rules of settings editing: the requests of Write and Read, the timer
// checks of Write, the address that Write sends, and the timers that Set
// Defaults puts back.
#pragma once

#include <optional>
#include <string>

#include "Frames.h"
#include "WindowFields.h"

namespace configui {

// Write's requests in the order they run: the writes, then the read-backs.
inline constexpr int kWriteSequence[] = {
    devicelink::WriteSettings,       devicelink::WriteTimers,        devicelink::WriteNameFirstHalf,
    devicelink::WriteNameSecondHalf, devicelink::ReadServiceDate,    devicelink::ReadSettings,
    devicelink::ReadNameFirstHalf,   devicelink::ReadNameSecondHalf, devicelink::ReadTimers,
    devicelink::ReadStatus,
};
// Read's requests in the order they run.
inline constexpr int kReadSequence[] = {devicelink::ReadServiceDate, devicelink::ReadSettings,
                                        devicelink::ReadNameFirstHalf,
                                        devicelink::ReadNameSecondHalf, devicelink::ReadTimers};

// The smallest non-zero Retrig that goes with this Run time.
inline int retrigMinimum(int run) {
    return run + 40;
}

// The message of the first timer rule broken, checked in the order BackStop,
// Run, Retrig; nothing when all three may be written. Retrig 0 means "off" and
// is accepted whatever Run is.
std::optional<std::string> checkTimers(int backStop, int run, int retrig);

// The same, with the timer whose rule is broken.
enum class Timer { BackStop, Run, Retrig };
struct TimerRefusal {
    Timer timer;
    std::string message;
};
std::optional<TimerRefusal> checkTimerRules(int backStop, int run, int retrig);

// The device accepts addresses 1 to 9 only; anything else is written as 2.
inline int addressToWrite(int address) {
    return (address < 1 || address > 9) ? 2 : address;
}

// Sets BackStop, Run and Retrig to the factory settings; the address and the
// COM port are not touched.
void applyDefaultTimers(WindowFields& fields);

}  // namespace configui
