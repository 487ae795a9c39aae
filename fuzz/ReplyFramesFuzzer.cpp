// Any 12-byte reply through what the engine does with one: event decoding,
// and the settings and timers decoded into the settings record. The timers and
// the settings so decoded go out unchanged in the next write request, and
// decoding gives the event list's line shapes.
#include <cstring>

#include "EventDecoding.h"
#include "Frames.h"
#include "FuzzCheck.h"

namespace {

using namespace devicelink;

bool printable(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Replies are 12 bytes: a shorter input ends in zeros, a longer one is cut.
    ReplyFrame reply{};
    for (std::size_t i = 0; i < kFrameLength && i < size; ++i) {
        reply[i] = data[i];
    }

    const std::span<const int, kEventRecordLength> record(reply.data() + 3, kEventRecordLength);
    const DecodedEvent event = decodeEvent(record);
    const int code = reply[7];
    FUZZ_CHECK(event.mainLine.rfind("Event = " + eventLabel(code), 0) == 0);
    FUZZ_CHECK(event.listed == (code >= 1 && code <= 20));
    FUZZ_CHECK(printable(event.mainLine) && printable(event.detailLine));
    FUZZ_CHECK(event.detailLine.empty() || event.detailLine.rfind("***", 0) == 0);
    FUZZ_CHECK(decodeEvent(record).mainLine == event.mainLine);

    // Timers: what a ReadTimers reply put into the record goes out as it came
    // in a WriteTimers request.
    SettingsRecord settings = factorySettings();
    decodeTimers(std::span<const int, 4>(reply.data() + 3, 4), settings);
    RequestFrame request{};
    request[2] = WriteTimers;
    buildRequest(WriteTimers, request, {0, 0, 0, &settings});
    for (int i = 3; i <= 6; ++i) {
        FUZZ_CHECK(request[static_cast<std::size_t>(i)] == reply[static_cast<std::size_t>(i)]);
    }

    // Settings: once decoded, they go out and come back unchanged.
    decodeModeBlock(std::span<const int, 6>(reply.data() + 3, 6), settings);
    RequestFrame first{};
    buildRequest(WriteSettings, first, {0, 0, 0, &settings});
    SettingsRecord again = settings;
    decodeModeBlock(std::span<const int, 6>(first.data() + 3, 6), again);
    FUZZ_CHECK(again == settings);
    RequestFrame second{};
    buildRequest(WriteSettings, second, {0, 0, 0, &again});
    FUZZ_CHECK(first == second);
    return 0;
}
