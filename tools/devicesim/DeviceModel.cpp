/*
 * Plays the device end of the 12-byte serial protocol: answer() applies any fault a test has
 * switched on and otherwise hands the request to reply(). reply() builds a zeroed frame that
 * echoes the request code, then fills or stores its payload from the model's public fields. Byte 2
 * of each frame is the code, the payload starts at byte 3, and numbers are little-endian. The
 * device clock is the world clock plus an offset that setClock moves. Writes to the clock or the
 * service date log an event through addEvent, which shares the circular event memory and its
 * pointer with record(), seedLog and clearLog.
 */
#include "DeviceModel.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace devicesim {

namespace {

// Request codes as the firmware knows them: odd ones read, even ones write.
enum Code : std::uint8_t {
    Status = 1,
    Settings = 3,
    SetSettings = 4,
    Event = 5,
    Timers = 7,
    SetTimers = 8,
    NameFirst = 9,
    SetNameFirst = 10,
    NameSecond = 11,
    SetNameSecond = 12,
    ServiceDate = 13,
    SetServiceDate = 14,
    Clock = 15,
    SetClock = 16,
    LogPointer = 17,
    FirmwareRev = 19,
    LogRecord = 21,
    FluidCal = 23,
    StartFluidCal = 24,
};

constexpr std::size_t kShortReply = 5;
constexpr int kNameLength = 16;

// Fallback world clock for an empty WorldClock: the system time in whole seconds.
std::int64_t systemSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Little-endian: bytes 3D 70 D1 51 give 0x51D1703D.
std::uint32_t readU32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void writeU32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

DeviceModel::DeviceModel(WorldClock worldClock)
    : m_worldClock(worldClock ? std::move(worldClock) : WorldClock(systemSeconds)) {
    // Runs after m_worldClock is set, because clock() calls it; with a zero offset the service
    // date starts at the current world time.
    serviceDate = clock();
    clearLog();
}

std::uint32_t DeviceModel::clock() const {
    // The sum is truncated to 32 bits, so the device clock counts seconds modulo 2^32.
    return static_cast<std::uint32_t>(m_worldClock() + m_clockOffset);
}

void DeviceModel::setClock(std::uint32_t timeValue) {
    // Chooses the offset so that clock() returns timeValue now and keeps ticking with the world:
    // with the world at 1000 and timeValue 5000 the offset is 4000, and 10 seconds later clock()
    // gives 5010.
    m_clockOffset = static_cast<std::int64_t>(timeValue) - m_worldClock();
}

void DeviceModel::setFault(Fault fault, int requests) {
    m_fault = fault;
    m_faultRequests = requests;
}

Answer DeviceModel::answer(const Request& request) {
    // The fault is read before the counter runs down, so the request that brings the count to zero
    // still gets it: with a count of 2 the first two requests misbehave and the third is normal. A
    // negative count never reaches zero, so the fault lasts until setFault is called again.
    Fault fault = m_fault;
    if (fault != Fault::None && m_faultRequests > 0 && --m_faultRequests == 0) {
        m_fault = Fault::None;
    }
    switch (fault) {
        case Fault::Silence:
            return {};
        case Fault::HangUp:
            return {{}, true};
        case Fault::ShortReply: {
            std::vector<std::uint8_t> bytes = reply(request);
            // Truncates the full reply, so byte 2 still carries the request's code.
            bytes.resize(kShortReply);
            return {bytes, false};
        }
        case Fault::UnknownReplyCode: {
            std::vector<std::uint8_t> bytes = reply(request);
            bytes[2] = kUnknownReplyCode;
            return {bytes, false};
        }
        case Fault::None:
            break;
    }
    return {reply(request), false};
}

std::vector<std::uint8_t> DeviceModel::reply(const Request& request) {
    // Payload bytes that a case leaves alone stay zero, so write requests and unused codes get an
    // all-zero payload behind their code.
    std::vector<std::uint8_t> out(kFrameSize, 0);
    const std::uint8_t code = request[2];
    out[2] = code;
    std::uint8_t* payload = out.data() + 3;
    const std::uint8_t* in = request.data() + 3;
    // Only Event and LogRecord use this: the little-endian log address in the first two payload
    // bytes.
    const int address = in[0] | in[1] << 8;

    switch (code) {
        case Status:
            // The status byte sits at frame byte 7, the fifth payload byte, not at the start of
            // the payload.
            out[7] = status;
            break;
        case Settings:
            std::copy(modeBlock.begin(), modeBlock.end(), payload);
            break;
        case SetSettings:
            std::copy(in, in + modeBlock.size(), modeBlock.begin());
            break;
        case Event:
        case LogRecord: {
            const auto bytes = record(address);
            std::copy(bytes.begin(), bytes.end(), payload);
            break;
        }
        case Timers:
            std::copy(timers.begin(), timers.end(), payload);
            break;
        case SetTimers:
            std::copy(in, in + timers.size(), timers.begin());
            break;
        case NameFirst:
        case NameSecond: {
            std::string padded = name;
            // Shorter names are padded with spaces and longer ones are cut, so each half is
            // exactly eight bytes.
            padded.resize(kNameLength, ' ');
            const std::size_t first = code == NameFirst ? 0 : 8;
            std::copy_n(padded.begin() + static_cast<std::ptrdiff_t>(first), 8, payload);
            break;
        }
        case SetNameFirst:
        case SetNameSecond: {
            // Resizing the stored name first lets either half be written on its own; after any
            // write the name is 16 characters long.
            name.resize(kNameLength, ' ');
            const std::size_t first = code == SetNameFirst ? 0 : 8;
            std::copy_n(in, 8, name.begin() + static_cast<std::ptrdiff_t>(first));
            break;
        }
        case ServiceDate:
            writeU32(payload, serviceDate);
            break;
        case SetServiceDate:
            serviceDate = readU32(in);
            // The event is stamped with the device clock, not with the new service date.
            addEvent(clock(), EventCode::ServiceReset);
            break;
        case Clock:
            writeU32(payload, clock());
            break;
        case SetClock:
            setClock(readU32(in));
            // Logged after setClock, so the record carries the newly set time.
            addEvent(clock(), EventCode::TimeSet);
            break;
        case LogPointer:
            payload[0] = static_cast<std::uint8_t>(m_logPointer & 0xFF);
            payload[1] = static_cast<std::uint8_t>(m_logPointer >> 8);
            break;
        case FirmwareRev:
            // A shorter revision leaves zeros after it; a longer one is cut at eight bytes.
            std::copy_n(firmwareRev.begin(), std::min<std::size_t>(firmwareRev.size(), 8), payload);
            break;
        case FluidCal:
            if (m_fluidCalRunning) {
                // Progress advances only when it is read: with a step of 40 the reads give 40, 80
                // and then 100, where the run stops and later reads stay at 100.
                m_fluidCalProgress = std::min(100, m_fluidCalProgress + fluidCalStep);
                m_fluidCalRunning = m_fluidCalProgress < 100;
            }
            payload[0] = static_cast<std::uint8_t>(m_fluidCalProgress);
            break;
        case StartFluidCal:
            // Only this exact four-byte key starts a run; any other payload changes nothing.
            if (in[0] == 0xAA && in[1] == 0xAB && in[2] == 0xAC && in[3] == 0xAD) {
                m_fluidCalProgress = 0;
                m_fluidCalRunning = true;
            }
            break;
        default:  // codes the firmware does not use are acknowledged and ignored
            break;
    }
    return out;
}

std::array<std::uint8_t, DeviceModel::kRecordSize> DeviceModel::record(int address) const {
    std::array<std::uint8_t, kRecordSize> bytes;
    bytes.fill(0xFF);
    for (int i = 0; i < kRecordSize; ++i) {
        // Addresses outside the log, whether negative or at or past kLogSize, stay 0xFF: address
        // 8157 gives three log bytes and three 0xFF.
        if (address + i >= 0 && address + i < kLogSize) {
            bytes[i] = m_log[address + i];
        }
    }
    return bytes;
}

void DeviceModel::addEvent(std::uint32_t time, std::uint8_t code, std::uint8_t data) {
    writeRecord(m_logPointer, time, code, data);
    m_logPointer += kRecordSize;
    // Wraps when the next record would not fit: 8160 bytes hold exactly 1360 records, so after a
    // write at 8154 the pointer reaches 8160 and returns to 0.
    if (m_logPointer + kRecordSize > kLogSize) {
        m_logPointer = 0;
    }
}

void DeviceModel::writeRecord(int address, std::uint32_t time, std::uint8_t code,
                              std::uint8_t data) {
    // A record that would run off either end of memory is dropped without writing anything.
    if (address < 0 || address + kRecordSize > kLogSize) {
        return;
    }
    writeU32(m_log.data() + address, time);
    m_log[address + 4] = code;
    m_log[address + 5] = data;
}

void DeviceModel::clearLog() {
    m_log.fill(0xFF);
    m_logPointer = 0;
}

void DeviceModel::seedLog(std::uint32_t now) {
    constexpr std::uint32_t kHour = 3600;
    constexpr std::uint32_t kDay = 24 * kHour;
    // Input bits: smoke 0x80, set 0x40, fire 0x20, aux-in 0x10, test 0x08,
    // case closed 0x04, CS 0x02, PIR 0x01. Status bits: battery 0x01, mains
    // 0x02, ready 0x04, temperature error 0x10, low fluid 0x20, no fluid 0x40,
    // system ok 0x80.
    constexpr std::uint8_t kCaseClosed = 0x04;
    // Battery, mains, ready and system ok, from the status bits listed above.
    constexpr std::uint8_t kHealthy = 0x87;
    // Days run from midnight UTC; the first was an installation day.
    const std::uint32_t start = now - now % kDay - 10 * kDay;
    // start is the midnight ten days before now's day, and installation is logged at 10:00 on that
    // day.
    const std::uint32_t installed = start + 10 * kHour;
    addEvent(installed, EventCode::PowerUp);
    addEvent(installed + 40, EventCode::TimeSet);
    addEvent(installed + 95, EventCode::StatusChange, kHealthy);
    addEvent(installed + 300, EventCode::ServiceReset);
    serviceDate = installed + 300;
    for (std::uint32_t day = 1; day <= 9; ++day) {
        const std::uint32_t midnight = start + day * kDay;
        // The day-scaled seconds shift each day's times slightly; mornings stay near 07:30 and
        // evenings near 17:45, so each record is later than the one before.
        const std::uint32_t morning = midnight + 7 * kHour + 1800 + day * 137;
        const std::uint32_t evening = midnight + 17 * kHour + 2700 + day * 61;
        addEvent(morning, EventCode::InputChange, kCaseClosed | 0x01);
        addEvent(morning + 12, EventCode::SystemUnset);
        if (day == 5) {
            addEvent(morning + 600, EventCode::TestActivation);
        }
        addEvent(evening, EventCode::InputChange, kCaseClosed | 0x40);
        addEvent(evening + 3, EventCode::SystemSet);
        if (day == 3) {
            // Clearing 0x02 marks mains as lost; the record an hour later restores the healthy
            // status.
            addEvent(evening + 2 * kHour, EventCode::StatusChange, kHealthy & ~0x02);  // mains off
            addEvent(evening + 3 * kHour, EventCode::StatusChange, kHealthy);
        }
        if (day == 7) {
            // PIR (0x01) while set (0x40) starts the activation sequence; the last status adds low
            // fluid (0x20).
            addEvent(evening + 5 * kHour, EventCode::InputChange, kCaseClosed | 0x40 | 0x01);
            addEvent(evening + 5 * kHour + 1, EventCode::Activation);
            addEvent(evening + 5 * kHour + 41, EventCode::Retrigger);
            addEvent(evening + 5 * kHour + 101, EventCode::ActivationEnd);
            addEvent(evening + 5 * kHour + 400, EventCode::StatusChange, kHealthy | 0x20);
        }
    }
}

}  // namespace devicesim
