#include "BootSimulator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "PortRegistry.h"
#include "testing/TempConfigHome.h"

namespace bootsim {
namespace {

std::optional<std::string> pathOf(int number) {
    platform::PortRegistry registry;
    registry.refresh();
    return registry.pathOf(number);
}

TEST(BootSimulatorNumber, IsLentAndGivenBackAsItWas) {
    platform::testing::TempConfigHome home;
    const std::string adapter = home.root() + "/ttyUSB0";  // a real adapter, plugged in
    std::ofstream(adapter) << "";
    const std::string unplugged = home.root() + "/ttyUSB7";
    ASSERT_TRUE(platform::PortRegistry().assign(3, adapter));
    ASSERT_TRUE(platform::PortRegistry().assign(4, unplugged));
    {
        BootSimOptions options;
        options.com = 3;
        BootSimulator onAdapter(options);
        EXPECT_FALSE(onAdapter.start());
        EXPECT_NE(onAdapter.error().find("COM3"), std::string::npos) << onAdapter.error();

        options.com = 4;
        BootSimulator board(options);
        ASSERT_TRUE(board.start()) << board.error();
        EXPECT_EQ(pathOf(4), board.slavePath());
    }
    EXPECT_EQ(pathOf(3), adapter);
    EXPECT_EQ(pathOf(4), unplugged);
}

// The uploader's end of the simulated line, opened like a serial device.
class LineEnd {
public:
    explicit LineEnd(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~LineEnd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool ok() const { return m_fd >= 0; }
    void send(const Bytes& bytes) {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What one read brings once something has come (empty after 2 s of nothing).
    Bytes readSome() {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 2000) != 1) {
            return {};
        }
        std::uint8_t buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
    }
    // Reads until `count` bytes have come or 2 s pass without any.
    Bytes read(std::size_t count) {
        Bytes all;
        while (all.size() < count) {
            const Bytes some = readSome();
            if (some.empty()) {
                break;
            }
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

private:
    int m_fd = -1;
};

class BoardHardware : public ::testing::Test {
protected:
    void start(double latencyMs = 0) {
        BootSimOptions options;
        options.hardware = true;
        options.latencyMs = latencyMs;
        board = std::make_unique<BootSimulator>(options);
        ASSERT_TRUE(board->start()) << board->error();
        line = std::make_unique<LineEnd>(board->slavePath());
        ASSERT_TRUE(line->ok());
    }

    std::unique_ptr<BootSimulator> board;
    std::unique_ptr<LineEnd> line;
};

TEST_F(BoardHardware, ReceiverHoldsThreeUnreadBytesWhileAPageIsWritten) {
    start();
    // The page write keeps the board from reading for 4.5 ms, far longer than the
    // four bytes after "m" take to arrive: three wait, the fourth is lost.
    line->send({'m', 'P', 'P', 'P', 'L'});
    EXPECT_EQ(line->read(4), Bytes(4, 0x0D));
    EXPECT_EQ(board->overruns(), 1u);
    EXPECT_EQ(board->commandLog(), "mPPP");
    EXPECT_GE(board->busySeconds(), 0.0045);
}

TEST_F(BoardHardware, ReadWordsFasterThanTheirRepliesFillTheReceiver) {
    start();
    line->send({'A', 0, 0});
    ASSERT_EQ(line->read(1), Bytes{0x0D});
    // Each "R" takes one byte time to arrive and two to answer: a burst of five
    // finds room; the board falls behind by one byte every two, so a burst of
    // twelve fills the receiver and some are lost.
    line->send(Bytes(5, 'R'));
    EXPECT_EQ(line->read(10).size(), 10u);
    EXPECT_EQ(board->overruns(), 0u);
    line->send(Bytes(12, 'R'));
    Bytes replies = line->readSome();  // the board has reckoned the whole burst by now
    ASSERT_GT(board->overruns(), 0u);
    const std::size_t answered = 12 - board->overruns();
    const Bytes rest = line->read(2 * answered - replies.size());
    replies.insert(replies.end(), rest.begin(), rest.end());
    EXPECT_EQ(replies.size(), 2 * answered);
    EXPECT_EQ(board->count('R'), 5 + static_cast<int>(answered));
}

TEST_F(BoardHardware, AdapterHoldsOnlyTheBoardsBytesForItsTick) {
    start(16);
    const auto sent = std::chrono::steady_clock::now();
    line->send({'P', 'P', 'P', 'P'});
    // Across the line at once, back in one burst at the adapter's next tick.
    EXPECT_EQ(line->readSome(), Bytes(4, 0x0D));
    const auto tick = std::chrono::steady_clock::now();
    EXPECT_LE(tick - sent, std::chrono::milliseconds(16) + std::chrono::milliseconds(8));
    // Sent just after a tick, a command is answered at the next one: the PC's
    // bytes do not wait for a tick of their own, which would make it two.
    line->send({'P'});
    EXPECT_EQ(line->readSome(), Bytes{0x0D});
    const auto answered = std::chrono::steady_clock::now() - tick;
    EXPECT_GE(answered, std::chrono::milliseconds(14));
    EXPECT_LT(answered, std::chrono::milliseconds(24));
    EXPECT_EQ(board->overruns(), 0u);
}

// The board waits for its transmitter before each reply byte and reads nothing
// meanwhile: reads sent one per answer pile up in its receiver. A sender that
// keeps five reads in flight, topping up the moment an answer is complete,
// overruns it; one that keeps three never does.
TEST_F(BoardHardware, FiveReadsInFlightOverrunTheBoardAndThreeDoNot) {
    for (const std::size_t window : {3u, 5u}) {
        SCOPED_TRACE(window);
        start();
        line->send({'A', 0, 0});
        ASSERT_EQ(line->read(1), Bytes{0x0D});
        const std::size_t reads = 64;
        line->send(Bytes(window, 'R'));
        std::size_t sent = window;
        std::size_t received = 0;
        while (received < 2 * reads) {
            const Bytes some = line->readSome();
            if (some.empty()) {
                break;  // a lost read leaves its answer missing
            }
            const std::size_t answeredBefore = received / 2;
            received += some.size();
            const std::size_t more = std::min(received / 2 - answeredBefore, reads - sent);
            line->send(Bytes(more, 'R'));
            sent += more;
        }
        if (window == 3) {
            EXPECT_EQ(board->overruns(), 0u);
            EXPECT_EQ(received, 2 * reads);
        } else {
            EXPECT_GT(board->overruns(), 0u);
            EXPECT_LT(received, 2 * reads);
        }
        board.reset();
        line.reset();
    }
}

}  // namespace
}  // namespace bootsim
