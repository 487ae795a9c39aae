// The link engine driven by timer ticks and button presses while the device
// behind a fake line answers, stays silent, answers garbage or is unplugged, as
// the input says. The line is played in memory: no device folder is scanned and
// no registry read, so a run takes microseconds. Whatever happens, the engine's
// counters and bars stay in range, it never holds a port it believes closed or
// believes in one it closed, and shutting down releases the line.
#include <fuzzer/FuzzedDataProvider.h>

#include <deque>

#include "DeviceModel.h"
#include "FuzzCheck.h"
#include "LinkEngine.h"

namespace {

using namespace devicelink;

constexpr std::int64_t kWorldTime = 1372680309;  // 1 July 2013

class FakeDeviceLine : public LinkPort {
public:
    explicit FakeDeviceLine(FuzzedDataProvider& input) : m_input(input) {
        m_device.seedLog(static_cast<std::uint32_t>(kWorldTime));
    }

    bool open(int portNumber) override {
        FUZZ_CHECK(!m_open);  // the engine never opens over an open line
        if (portNumber < 1 || portNumber > 9 || choose(8) == 0) {
            return false;
        }
        m_open = true;
        m_unplugged = false;
        m_request.clear();
        m_reply.clear();
        ++opens;
        return true;
    }
    bool configure() override {
        FUZZ_CHECK(m_open);
        if (choose(16) == 0) {
            close();  // as the real port: a line that cannot be configured is released
            return false;
        }
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }

    int readByte() override {
        if (!m_open || m_unplugged || m_reply.empty()) {
            return kNoData;
        }
        const int byte = m_reply.front();
        m_reply.pop_front();
        return byte;
    }
    bool writeByte(int value) override {
        FUZZ_CHECK(m_open);  // the engine writes only to a line it opened
        if (m_unplugged) {
            return false;
        }
        m_request.push_back(static_cast<std::uint8_t>(value & 0xFF));
        if (m_request.size() == devicesim::kFrameSize) {
            answer();
        }
        return true;
    }
    bool purgeTransmit() override { return m_open && !m_unplugged; }
    bool purgeReceive() override {
        m_reply.clear();
        return m_open && !m_unplugged;
    }
    void sendBreak() override { m_request.clear(); }  // a request frame starts

    int opens = 0;

private:
    // 0 to n-1 from the input; 1 (the good case) once it is used up.
    int choose(int n) {
        return m_input.remaining_bytes() ? m_input.ConsumeIntegralInRange(0, n - 1) : 1;
    }

    void answer() {
        devicesim::Request request{};
        std::copy(m_request.begin(), m_request.end(), request.begin());
        m_request.clear();
        const devicesim::Answer answer = m_device.answer(request);
        switch (choose(12)) {
            case 0:
                break;  // silence
            case 1: {
                const std::string bytes = m_input.ConsumeRandomLengthString(16);
                m_reply.insert(m_reply.end(), bytes.begin(), bytes.end());
                break;
            }
            case 2:
                m_unplugged = true;
                break;
            case 3:
                m_reply.insert(
                    m_reply.end(), answer.bytes.begin(),
                    answer.bytes.begin() + static_cast<std::ptrdiff_t>(answer.bytes.size() / 2));
                break;
            default:
                m_unplugged = answer.hangUp;
                m_reply.insert(m_reply.end(), answer.bytes.begin(), answer.bytes.end());
        }
    }

    FuzzedDataProvider& m_input;
    devicesim::DeviceModel m_device{[] { return kWorldTime; }};
    bool m_open = false;
    bool m_unplugged = false;
    std::vector<std::uint8_t> m_request;
    std::deque<std::uint8_t> m_reply;
};

void checkInRange(const LinkEngine& engine, const FakeDeviceLine& line) {
    FUZZ_CHECK(engine.replyWait() >= 0 && engine.replyWait() <= 2);
    FUZZ_CHECK(!engine.portOpen() || line.isOpen());
    FUZZ_CHECK(engine.attemptSeconds() >= 0 &&
               engine.attemptSeconds() <= LinkEngine::kConnectAttemptSeconds);
    // The monitor follows the device's 16-bit log pointer, even one beyond the
    // log (a garbled reply): the address must still fit the request's two bytes.
    FUZZ_CHECK(engine.monitorAddress() >= 0 && engine.monitorAddress() <= 0xFFFF);
    FUZZ_CHECK(engine.downloadAddress() >= 0 && engine.downloadAddress() <= LinkEngine::kLogSize);
    const DeviceState& device = engine.device();
    FUZZ_CHECK(device.transferProgress >= 0 && device.transferProgress <= 100);
    FUZZ_CHECK(device.fluidCalProgress >= 0 && device.fluidCalProgress <= 100);
    FUZZ_CHECK(statusLineText(device.link).rfind("STATUS: ", 0) == 0);
    // A reply's follow-up request may go in beside a full store, in the place of the one just sent.
    FUZZ_CHECK(engine.commands().count() <= static_cast<int>(CommandStack::kCapacity) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    FixedRequestValues values(3);
    FakeDeviceLine line(input);
    LinkEngine engine(values, line);

    for (int step = 0; step < 4000 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 15)) {
            case 0:
                engine.onConnectTick();
                break;
            case 1:  // the Connect/Close button, as the window picks
                if (engine.portOpen()) {
                    engine.closePort();
                    FUZZ_CHECK(!line.isOpen());
                } else if (engine.connecting()) {
                    engine.stopConnecting();
                } else {
                    engine.startConnection(input.ConsumeBool());
                }
                break;
            case 2:
                (void)engine.startDownload();
                break;
            case 3:
                (void)engine.commands().push(input.ConsumeIntegralInRange(0, 25));
                break;
            case 4:
                engine.setTxBusy(true);
                engine.setRxBusy(input.ConsumeBool());
                break;
            case 5:
                values.port = input.ConsumeIntegralInRange(0, 10);
                break;
            case 6:
                engine.setFluidCal(input.ConsumeBool());
                break;
            case 7:  // the watch follows new events only
                engine.setMonitorBacklog(input.ConsumeBool() ? 0
                                                             : LinkEngine::kMonitorBacklogEvents);
                break;
            default:
                engine.onLinkTick();
        }
        checkInRange(engine, line);
    }
    engine.shutdown();
    FUZZ_CHECK(!line.isOpen());
    FUZZ_CHECK(!engine.portOpen() && !engine.connecting());
    return 0;
}
