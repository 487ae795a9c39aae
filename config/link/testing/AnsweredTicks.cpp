/*
 * Runs link ticks in tests without waiting out the link timer: when a tick has just sent, it waits
 * until the simulated device saw the request and its answer bytes are queued on the engine's port.
 */
#include "testing/AnsweredTicks.h"

#include <chrono>

#include "testing/QueuedBytes.h"

namespace devicelink::testing {

namespace {

// The engine waits two ticks for a reply: a tick that has just sent leaves two.
constexpr int kJustSent = 2;

}  // namespace

bool waitForAnswer(const LinkEngine& engine, const devicesim::DeviceSimulator& device,
                   std::size_t requestsBefore, int timeoutMs) {
    if (!device.waitForRequests(requestsBefore + 1, timeoutMs) && !device.hungUp()) {
        return false;
    }
    // A device that hung up answers nothing, so zero queued bytes is what to wait for.
    const std::size_t answer = device.hungUp() ? 0 : device.lastAnswerSize();
    return platform::testing::waitForQueuedBytes(engine.port().waitHandle(), answer,
                                                 std::chrono::milliseconds(timeoutMs));
}

bool tickAndWaitForAnswer(LinkEngine& engine, const devicesim::DeviceSimulator& device,
                          int timeoutMs) {
    const std::size_t before = device.requestCount();
    engine.onLinkTick();
    // Any other reply wait means this tick sent nothing, so there is nothing to wait for.
    return engine.replyWait() != kJustSent || waitForAnswer(engine, device, before, timeoutMs);
}

}  // namespace devicelink::testing
