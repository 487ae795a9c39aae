// The bootloader on the simulated chip, driven in simulated time without a line:
// its answers, its self-programming and the time the chip holds it busy.
#include "ChipSimulation.h"

#include <gtest/gtest.h>

#include "EmbeddedFirmware.h"
#include "testing/TestFirmware.h"

namespace chipbench {
namespace {

constexpr std::uint64_t kCyclesPerMs = kChipClockHz / 1000;

struct Exchange {
    std::string reply;
    double ms = 0;  // from the command handed to the adapter to the reply's last byte
};

class ChipBootloader : public ::testing::Test {
protected:
    explicit ChipBootloader(ChipOptions options = {}) : chip(options) {
        // Until its firmware enables the receiver, the chip takes nothing.
        chip.runUntil(kCyclesPerMs);
    }

    // Sends `command` and runs the chip until `replyLength` bytes came back (or
    // a second of simulated time passed).
    Exchange exchange(const std::string& command, std::size_t replyLength) {
        const std::uint64_t start = chip.cycle();
        chip.usart().sendFromPc(reinterpret_cast<const std::uint8_t*>(command.data()),
                                command.size(), start);
        Exchange result;
        std::uint64_t last = start;
        while (result.reply.size() < replyLength && chip.cycle() < start + 1000 * kCyclesPerMs) {
            EXPECT_TRUE(chip.runUntil(chip.cycle() + 1600));
            for (const TimedByte& byte : chip.usart().takeSent()) {
                result.reply += static_cast<char>(byte.value);
                last = byte.cycle;
            }
        }
        result.ms = double(last - start) / kCyclesPerMs;
        return result;
    }

    // Loads a page with `fill` and writes it at `offset`, as the uploader does.
    void programPage(std::uint16_t offset, std::uint8_t fill) {
        const std::string address{'A', char(offset >> 8), char(offset & 0xFF)};
        ASSERT_EQ(exchange(address, 1).reply, "\r");
        for (int k = 0; k < 128; k += 2) {
            ASSERT_EQ(exchange(std::string{'c', char(fill)}, 1).reply, "\r");
            ASSERT_EQ(exchange(std::string{'C', char(fill)}, 1).reply, "\r");
        }
        ASSERT_EQ(exchange(address, 1).reply, "\r");
        const Exchange write = exchange("m", 1);
        EXPECT_EQ(write.reply, "\r");
        if (offset < kBootSectionStart) {
            // The page write holds the bootloader for its whole time.
            EXPECT_GE(write.ms, kPageBusyMs);
        }
    }

    ChipSimulation chip;
};

TEST_F(ChipBootloader, IdentifiesProgramsReadsBackAndLocks) {
    ASSERT_TRUE(chip.error().empty()) << chip.error();
    EXPECT_EQ(exchange("S", 7).reply, "KELOINT");
    EXPECT_EQ(exchange("s", 3).reply, "\x06\x94\x1E");
    EXPECT_EQ(exchange("P", 1).reply, "\r");
    const Exchange erase = exchange("e", 1);
    EXPECT_EQ(erase.reply, "\r");
    EXPECT_GE(erase.ms, 112 * kPageBusyMs);

    programPage(0x80, 0x5A);
    EXPECT_EQ(exchange("L", 1).reply, "\r");
    ASSERT_EQ(exchange(std::string("A\x00\x7E", 3), 1).reply, "\r");
    EXPECT_EQ(exchange("RR", 4).reply, "\xFF\xFF\x5A\x5A");  // high byte first
    EXPECT_EQ(exchange(std::string("l\xCC"), 1).reply, "\r");
    EXPECT_EQ(chip.lockByte(), 0xCC);
    EXPECT_EQ(exchange("?", 1).reply, "?");
    EXPECT_EQ(chip.usart().counters().overruns, 0u);
}

TEST_F(ChipBootloader, AWriteWithoutEraseOnlyClearsBitsAndTheBootSectionStays) {
    ASSERT_EQ(exchange("e", 1).reply, "\r");
    programPage(0, 0x0F);
    programPage(0, 0x3C);
    programPage(0x3800, 0x00);  // the boot section: taken, never written
    const std::vector<std::uint8_t> flash = chip.flash();
    EXPECT_EQ(flash[0], 0x0C);
    EXPECT_EQ(flash[127], 0x0C);
    std::vector<std::uint8_t> bootloader = bootloaderImage("KELOINT");
    EXPECT_TRUE(std::equal(bootloader.begin(), bootloader.end(), flash.begin() + 0x3800));
    EXPECT_EQ(chip.pageWrites(), 2u);
}

class ChipApplication : public ChipBootloader {
protected:
    static ChipOptions withApplication() {
        ChipOptions options;
        options.board = "KELOPWR";
        options.startApplication = true;
        options.flashImage = testing::checksumApplicationPaddedTo(0x1000).applicationArea();
        return options;
    }
    ChipApplication() : ChipBootloader(withApplication()) {}
};

TEST_F(ChipApplication, StartsAtZeroAndPrintsItsChecksum) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "Application CRC-32 %08X\r\n",
                  testing::checksumApplicationPaddedTo(0x1000).applicationCrc32());
    EXPECT_EQ(exchange("", 29).reply, expected);
}

}  // namespace
}  // namespace chipbench
