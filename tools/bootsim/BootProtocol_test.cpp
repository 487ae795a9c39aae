/*
 * Drives BootProtocol with exchange(), which feeds each byte of a command and joins every reply.
 * The tests cover identification, programming and reading back a page, each fault kind, the
 * bad-flash and signature faults, and the hang-up count.
 */
#include "BootProtocol.h"

#include <gtest/gtest.h>

namespace bootsim {
namespace {

// Feeds a whole command and returns everything the board answered.
Bytes exchange(BootProtocol& board, const Bytes& command) {
    Bytes reply;
    for (const std::uint8_t byte : command) {
        const auto step = board.feed(byte);
        reply.insert(reply.end(), step.reply.begin(), step.reply.end());
    }
    return reply;
}

const Bytes kAck{0x0D};

TEST(BootProtocol, IdentifiesBoardAndSignature) {
    BootProtocol power("KELOPWR");
    // The board name comes back as bare letters with no terminator.
    EXPECT_EQ(exchange(power, {'S'}), (Bytes{'K', 'E', 'L', 'O', 'P', 'W', 'R'}));
    EXPECT_EQ(exchange(power, {'s'}), (Bytes{0x06, 0x94, 0x1E}));
    EXPECT_EQ(exchange(power, {'x'}), (Bytes{'?'}));
}

TEST(BootProtocol, ProgramsAPageAndReadsItBackHighByteFirst) {
    BootProtocol board;
    EXPECT_EQ(exchange(board, {'e'}), kAck);
    EXPECT_EQ(exchange(board, {'A', 0x01, 0x00}), kAck);  // byte offset 256
    // 64 c/C pairs fill the 128-byte buffer with 0 to 127 and leave the address at 384, so the
    // second 'A' brings it back into page 256 before 'm'.
    for (int k = 0; k < 128; k += 2) {
        EXPECT_EQ(exchange(board, {'c', static_cast<std::uint8_t>(k)}), kAck);
        EXPECT_EQ(exchange(board, {'C', static_cast<std::uint8_t>(k + 1)}), kAck);
    }
    EXPECT_EQ(exchange(board, {'A', 0x01, 0x00}), kAck);
    EXPECT_EQ(exchange(board, {'m'}), kAck);
    EXPECT_EQ(board.programmedPages(), std::vector<int>{256});
    // The page holds its buffer slots in order, so offset 256 is 0 and offset 383 is 127.
    EXPECT_EQ(board.flash()[256], 0);
    EXPECT_EQ(board.flash()[383], 127);
    EXPECT_EQ(board.flash()[0], 0xFF);                                          // erased
    // Offset 0 was cleared by 'e', but 14336 is the first byte above the application area and
    // still holds the constructor's pattern.
    EXPECT_EQ(board.flash()[14336], static_cast<std::uint8_t>(14336 * 7 + 3));  // bootloader kept

    EXPECT_EQ(exchange(board, {'A', 0x01, 0x00}), kAck);
    EXPECT_EQ(exchange(board, {'R'}), (Bytes{1, 0}));
    // Each 'R' advances two bytes, so the second read covers offsets 258 and 259.
    EXPECT_EQ(exchange(board, {'R'}), (Bytes{3, 2}));
    EXPECT_EQ(exchange(board, {'l', 0xCC}), kAck);
    EXPECT_EQ(board.lockByte(), 0xCC);
    EXPECT_EQ(board.commandLog().substr(0, 3), "eAc");
}

TEST(BootProtocol, FaultsStrikeAtTheNthOccurrenceOnly) {
    BootFaults faults;
    faults.commands = {{CommandFault::Kind::NoReply, 'P', 2, 0},
                       {CommandFault::Kind::WrongByte, 'L', 1, '?'},
                       {CommandFault::Kind::StrayByte, 'e', 1, 0x0D}};
    BootProtocol board("KELOINT", faults);
    EXPECT_EQ(exchange(board, {'P'}), kAck);
    EXPECT_FALSE(board.silenced());
    // Only the second P is faulted; the third gets its ack again because the next byte clears
    // silenced().
    EXPECT_EQ(exchange(board, {'P'}), Bytes{});
    EXPECT_TRUE(board.silenced());
    EXPECT_EQ(exchange(board, {'P'}), kAck);
    EXPECT_EQ(exchange(board, {'L'}), (Bytes{'?'}));
    // The stray 0x0D comes right after the erase's own ack in the same reply.
    EXPECT_EQ(exchange(board, {'e'}), (Bytes{0x0D, 0x0D}));
}

TEST(BootProtocol, StalledBoardAnswersNothingMore) {
    BootFaults faults;
    faults.commands = {{CommandFault::Kind::Stall, 'c', 2, 0}};
    BootProtocol board("KELOINT", faults);
    EXPECT_EQ(exchange(board, {'c', 1}), kAck);
    EXPECT_EQ(exchange(board, {'c', 2}), Bytes{});
    EXPECT_TRUE(board.silenced());
    // After the stall every byte is dropped before parsing, complete commands included, so the log
    // keeps only the two c's.
    EXPECT_EQ(exchange(board, {'C', 3, 'P', 'S'}), Bytes{});
    EXPECT_TRUE(board.silenced());
    EXPECT_EQ(board.commandLog(), "cc");
}

TEST(BootProtocol, BadFlashByteAndWrongSignature) {
    BootFaults faults;
    faults.badFlashOffset = 3;
    faults.signature = {0x1E, 0x94, 0x06};
    BootProtocol board("KELOINT", faults);
    board.fill(0x40);
    EXPECT_EQ(exchange(board, {'s'}), (Bytes{0x1E, 0x94, 0x06}));
    EXPECT_EQ(exchange(board, {'A', 0, 2}), kAck);
    // Offset 3 is the high byte here: 0x40 with bit 0 flipped reads 0x41, and offset 2 comes back
    // unchanged.
    EXPECT_EQ(exchange(board, {'R'}), (Bytes{0x41, 0x40}));
}

TEST(BootProtocol, HangsUpAfterTheGivenNumberOfCommands) {
    BootFaults faults;
    faults.hangUpAfter = 2;
    BootProtocol board("KELOINT", faults);
    EXPECT_FALSE(board.feed('P').hangUp);
    const auto second = board.feed('L');
    EXPECT_EQ(second.reply, kAck);
    EXPECT_FALSE(second.hangUp);
    // The hang-up strikes on the third letter, after two answered commands, and that letter is
    // never logged.
    const auto third = board.feed('P');
    EXPECT_TRUE(third.hangUp);
    EXPECT_TRUE(third.reply.empty());
    EXPECT_TRUE(board.silenced());
    EXPECT_EQ(board.commandLog(), "PL");
}

}  // namespace
}  // namespace bootsim
