// Any 12-byte reply through what the engine does with one: event decoding,
// the status indicators, the settings and the timers put into the window. The
// timers and the settings the window then shows go out unchanged in the next
// write request, and decoding gives the event list's line shapes.
#include <cstring>

#include "EventDecoding.h"
#include "Frames.h"
#include "FuzzCheck.h"
#include "MemoryControls.h"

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
    MemoryControls window;
    window.applyDefaults();

    const std::span<const int, kEventRecordLength> record(reply.data() + 3, kEventRecordLength);
    const DecodedEvent event = decodeEvent(record);
    const int code = reply[7];
    FUZZ_CHECK(event.mainLine.rfind("Event = " + eventLabel(code), 0) == 0);
    FUZZ_CHECK(event.listed == (code >= 1 && code <= 20));
    FUZZ_CHECK(printable(event.mainLine) && printable(event.detailLine));
    FUZZ_CHECK(event.detailLine.empty() || event.detailLine.rfind("***", 0) == 0);
    FUZZ_CHECK(decodeEvent(record).mainLine == event.mainLine);

    applyStatus(reply[7], window);
    const ControlId indicators[] = {ControlId::BattOk,  ControlId::MainsOk, ControlId::Ready,
                                    ControlId::Heat,    ControlId::HtError, ControlId::LowOk,
                                    ControlId::FluidOk, ControlId::SysOk};
    for (int bit = 0; bit < 8; ++bit) {
        FUZZ_CHECK(window.isChecked(indicators[bit]) == ((reply[7] >> bit & 1) != 0));
    }

    // Timers: what a ReadTimers reply put into the fields and their edits goes
    // out as it came in a WriteTimers request.
    applyTimers(std::span<const int, 4>(reply.data() + 3, 4), window);
    FUZZ_CHECK(window.text(ControlId::Address) == std::to_string(reply[3]));
    FUZZ_CHECK(window.text(ControlId::Retrig) == std::to_string(reply[4]));
    FUZZ_CHECK(window.text(ControlId::BackStop) == std::to_string(reply[5]));
    FUZZ_CHECK(window.text(ControlId::Run) == std::to_string(reply[6]));
    RequestFrame request{};
    request[2] = WriteTimers;
    buildRequest(WriteTimers, request, window, {});
    for (int i = 3; i <= 6; ++i) {
        FUZZ_CHECK(request[static_cast<std::size_t>(i)] == reply[static_cast<std::size_t>(i)]);
    }

    // Settings: once in the window, they go out and come back unchanged.
    applyModeBlock(std::span<const int, 6>(reply.data() + 3, 6), window);
    RequestFrame first{};
    buildRequest(WriteSettings, first, window, {});
    applyModeBlock(std::span<const int, 6>(first.data() + 3, 6), window);
    RequestFrame second{};
    buildRequest(WriteSettings, second, window, {});
    FUZZ_CHECK(first == second);
    return 0;
}
