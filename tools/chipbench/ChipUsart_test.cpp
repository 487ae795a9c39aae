#include "ChipUsart.h"

#include <gtest/gtest.h>

namespace chipbench {
namespace {

using namespace usartbits;

constexpr std::uint64_t kClockHz = 16'000'000;
constexpr std::uint64_t kFrameAt19200 = 10 * 16 * 52;  // UBRR0 = 51

class ChipUsartTest : public ::testing::Test {
protected:
    explicit ChipUsartTest(std::size_t fifoDepth = 2) : usart(kClockHz, 19200, fifoDepth) {
        usart.write(UsartRegister::Ubrr0h, 0, 0);
        usart.write(UsartRegister::Ubrr0l, 51, 0);
        usart.write(UsartRegister::Ucsr0b, kRxen | kTxen, 0);
    }

    void sendFromPc(const std::string& bytes, std::uint64_t cycle) {
        usart.sendFromPc(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), cycle);
    }
    std::uint8_t status(std::uint64_t cycle) { return usart.read(UsartRegister::Ucsr0a, cycle); }
    // Reads every byte the receiver holds at `cycle`, each with its DOR0 flag.
    std::vector<std::pair<char, bool>> drain(std::uint64_t cycle) {
        std::vector<std::pair<char, bool>> bytes;
        while (status(cycle) & kRxc) {
            const bool overrun = status(cycle) & kDor;
            bytes.emplace_back(static_cast<char>(usart.read(UsartRegister::Udr0, cycle)), overrun);
        }
        return bytes;
    }

    ChipUsart usart;
};

TEST_F(ChipUsartTest, AByteArrivesAtItsStopBitAtTheLineRate) {
    sendFromPc("ab", 1000);
    const std::uint64_t byte = usart.lineByteCycles();
    EXPECT_EQ(byte, 8333u);  // 10 bits at 19200 baud
    EXPECT_FALSE(status(1000 + byte - 1) & kRxc);
    EXPECT_TRUE(status(1000 + byte) & kRxc);
    EXPECT_EQ(usart.read(UsartRegister::Udr0, 1000 + byte), 'a');
    EXPECT_FALSE(status(1000 + 2 * byte - 1) & kRxc);  // the second follows one byte later
    EXPECT_EQ(drain(1000 + 2 * byte), (std::vector<std::pair<char, bool>>{{'b', false}}));
}

TEST_F(ChipUsartTest, ReadingFreesAPlaceForTheByteWaitingInTheShiftRegister) {
    sendFromPc("abc", 0);
    const std::uint64_t byte = usart.lineByteCycles();
    // a and b fill the FIFO, c waits in the shift register; reading a makes room
    // for c before the start bit of d, so nothing is lost.
    EXPECT_EQ(usart.read(UsartRegister::Udr0, 3 * byte), 'a');
    sendFromPc("d", 3 * byte);
    EXPECT_EQ(drain(4 * byte),
              (std::vector<std::pair<char, bool>>{{'b', false}, {'c', false}, {'d', false}}));
    EXPECT_EQ(usart.counters().overruns, 0u);
}

class ChipUsartFifoDepth : public ChipUsartTest, public ::testing::WithParamInterface<int> {
protected:
    ChipUsartFifoDepth() : ChipUsartTest(static_cast<std::size_t>(GetParam())) {}
};

// The receiver holds the FIFO's places and the shift register; the start bit of
// one byte more loses the byte waiting in the shift register and marks the
// byte that took its place with DOR0.
TEST_P(ChipUsartFifoDepth, OneByteMoreThanItHoldsIsAnOverrun) {
    const auto depth = static_cast<std::size_t>(GetParam());
    const std::string held = std::string("abcdefghijklmnopq").substr(0, depth + 1);
    sendFromPc(held, 0);
    const std::uint64_t end = (depth + 1) * usart.lineByteCycles();
    std::vector<std::pair<char, bool>> expected;
    for (char c : held) {
        expected.emplace_back(c, false);
    }
    EXPECT_EQ(drain(end), expected);
    EXPECT_EQ(usart.counters().overruns, 0u);

    sendFromPc(held + "!", end);
    expected.back() = {'!', true};
    EXPECT_EQ(drain(end + (depth + 2) * usart.lineByteCycles()), expected);
    EXPECT_EQ(usart.counters().overruns, 1u);
}

INSTANTIATE_TEST_SUITE_P(Depths, ChipUsartFifoDepth, ::testing::Values(1, 2, 4));

TEST_F(ChipUsartTest, TransmitterHoldsOneByteBesidesTheOneItSends) {
    usart.write(UsartRegister::Udr0, 'x', 0);
    EXPECT_TRUE(status(0) & kUdre);  // x moved to the shift register at once
    usart.write(UsartRegister::Udr0, 'y', 10);
    EXPECT_FALSE(status(10) & kUdre);
    usart.write(UsartRegister::Udr0, 'z', 20);  // no room: the data sheet drops it
    EXPECT_EQ(usart.counters().transmitCollisions, 1u);

    EXPECT_FALSE(status(kFrameAt19200 - 1) & kUdre);
    EXPECT_TRUE(status(kFrameAt19200) & kUdre);
    EXPECT_FALSE(status(2 * kFrameAt19200 - 1) & kTxc);
    EXPECT_TRUE(status(2 * kFrameAt19200) & kTxc);
    const std::vector<TimedByte> sent = usart.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value, 'x');
    EXPECT_EQ(sent[0].cycle, kFrameAt19200);
    EXPECT_EQ(sent[1].value, 'y');
    EXPECT_EQ(sent[1].cycle, 2 * kFrameAt19200);

    usart.write(UsartRegister::Ucsr0a, kTxc, 2 * kFrameAt19200);  // cleared by writing a one
    EXPECT_FALSE(status(2 * kFrameAt19200) & kTxc);
}

TEST_F(ChipUsartTest, RateAndFrameComeFromTheRegisters) {
    usart.write(UsartRegister::Ucsr0a, kU2x, 0);
    EXPECT_EQ(usart.frameCycles(), kFrameAt19200 / 2);
    EXPECT_NEAR(usart.chipBaud(), 38461.5, 0.1);
    // At twice the line's rate the receiver samples the wrong bits.
    sendFromPc("a", 0);
    EXPECT_TRUE(status(usart.lineByteCycles()) & kFe);
    EXPECT_EQ(usart.counters().framingErrors, 1u);

    usart.write(UsartRegister::Ucsr0a, 0, 0);
    usart.write(UsartRegister::Ucsr0c, 0x0E, 0);  // two stop bits
    EXPECT_EQ(usart.frameCycles(), 11 * 16 * 52u);
}

TEST_F(ChipUsartTest, ADisabledReceiverTakesNothingAndDisablingFlushesIt) {
    sendFromPc("ab", 0);
    usart.write(UsartRegister::Ucsr0b, kTxen, usart.lineByteCycles() + 1);
    sendFromPc("c", usart.lineByteCycles() + 1);
    usart.write(UsartRegister::Ucsr0b, kRxen | kTxen, 4 * usart.lineByteCycles());
    EXPECT_TRUE(drain(4 * usart.lineByteCycles()).empty());
    EXPECT_EQ(usart.counters().lostToDisabledReceiver, 1u);
}

}  // namespace
}  // namespace chipbench
