/*
 * GoogleTest checks of the Intel HEX reader and writer on real files in a temporary directory. The
 * HexFile fixture writes text to a file, and load() resets the image before each load, so every
 * case starts from 0xFF slots even when one test loads several times. The cases fix which first
 * lines pass and that only type-00 records load, each at its own address. They also check that
 * messages count physical lines under any line-end style, that fields missing from a short line
 * read as 0, and where the image ends.
 */
#include "HexImage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/TempConfigHome.h"
#include "testing/UploadTestSupport.h"

namespace kelofw {
namespace {

using testing::writeTextFile;

class HexFile : public ::testing::Test {
protected:
    // With the default name, every write in a test replaces the same file.
    std::string write(const std::string& text, const std::string& name = "fw.hex") {
        const std::string path = m_dir.root() + "/" + name;
        writeTextFile(path, text);
        return path;
    }

    // The reset matters because loadIntelHex keeps slots no record names, so bytes from an earlier
    // load in the same test would otherwise stay.
    HexLoad load(const std::string& text) {
        resetImage(image);
        return loadIntelHex(write(text), image);
    }

    platform::testing::TempConfigHome m_dir;
    FlashImage image{};
};

TEST(HexText, HexByteHasAtLeastTwoUpperCaseDigits) {
    const std::pair<unsigned, const char*> cases[] = {{0, "00"},   {5, "05"},    {30, "1E"},
                                                      {255, "FF"}, {256, "100"}, {0xABC, "ABC"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(hexByte(value), text) << value;
    }
}

TEST(HexText, ToHexRecordBuildsRecordWithChecksum) {
    const std::uint8_t values[] = {0x12, 0x34};
    EXPECT_EQ(toHexRecord(values, 0x0100, 0), ":020100001234B7");
    // The end record sums to 1, so its checksum is FF; ":0100000000FF" below also sums to 1 before
    // its checksum.
    EXPECT_EQ(toHexRecord({}, 0, 1), ":00000001FF");
    const std::uint8_t zeroSum[] = {0x00};
    EXPECT_EQ(toHexRecord(zeroSum, 0, 0), ":0100000000FF");
}

TEST_F(HexFile, FileExistsWantsAVisibleOrdinaryFile) {
    EXPECT_TRUE(fileExists(write(":00000001FF")));
    EXPECT_FALSE(fileExists(""));
    // A directory exists but is not a regular file.
    EXPECT_FALSE(fileExists(m_dir.root()));
    EXPECT_FALSE(fileExists(m_dir.root() + "/missing.hex"));
    EXPECT_FALSE(fileExists(write(":00000001FF", ".hidden.hex")));
}

TEST_F(HexFile, FirstLineTest) {
    // An empty first line and a leading byte-order mark both fail, because the first character
    // must be the colon itself.
    const std::pair<std::string, FirstLine> cases[] = {
        {":10000000", FirstLine::Pass},
        {":020000040000FA\r\n:00000001FF", FirstLine::Pass},
        {":1A", FirstLine::Pass},
        {":1a\n", FirstLine::Pass},
        {" :10000000\r\n", FirstLine::NotIntelHex},
        {"\xEF\xBB\xBF:10000000\r\n", FirstLine::NotIntelHex},
        {":G0000000", FirstLine::NotIntelHex},
        {":1", FirstLine::NotIntelHex},
        {"\r\n:10000000", FirstLine::NotIntelHex},
        {"", FirstLine::NotIntelHex},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(firstLineTest(write(text)), expected) << text;
    }
}

TEST_F(HexFile, UnreadableFileIsReportedAsNotOpened) {
    // A regular file by its type whose reads fail.
    EXPECT_TRUE(fileExists("/proc/self/mem"));
    // The open succeeds here, so only the read error tells this file apart; the missing file below
    // fails at the open instead.
    EXPECT_EQ(firstLineTest("/proc/self/mem"), FirstLine::Unreadable);
    EXPECT_EQ(loadIntelHex("/proc/self/mem", image).message, kMsgCannotOpen);
    EXPECT_FALSE(loadIntelHex(m_dir.root() + "/gone.hex", image).complete);
}

TEST_F(HexFile, LoadsDataRecordsAtTheirOwnAddresses) {
    const HexLoad result = load(
        ":020000040001F9\r\n"  // extended linear address: does not move what follows
        ":0400100001020304E2\r\n"
        ":00000001FF\r\n"      // end of file: reading goes on
        ":02002000aabb79\r\n"  // lower case
        "\r\n"                 // empty line: a zero-byte record at 0
        ":0000000000\r\n");    // count 0, sums to 0
    ASSERT_TRUE(result.complete) << result.message;
    EXPECT_EQ(image[0x10], 0x01);
    EXPECT_EQ(image[0x13], 0x04);
    EXPECT_EQ(image[0x20], 0xAA);
    EXPECT_EQ(image[0x21], 0xBB);
    EXPECT_EQ(image[0x0F], 0xFF);
    EXPECT_EQ(image[0x14], 0xFF);
    // Six slots were written (0x10 to 0x13, 0x20 and 0x21); the type 04 and type 01 records were
    // skipped, so every other reset slot stays 0xFF.
    EXPECT_EQ(std::count(image.begin(), image.begin() + kResetSlots, 0xFF), kResetSlots - 6);
}

TEST_F(HexFile, EveryLineEndSeparatesRecords) {
    // All three styles must give the same three one-byte records at addresses 0, 1 and 2.
    for (const std::string end : {"\r\n", "\r", "\n"}) {
        const HexLoad result = load(":0100000011EE" + end + ":0100010022DC" + end +
                                    ":0100020033CA");  // last line without an end
        ASSERT_TRUE(result.complete) << result.message;
        EXPECT_EQ(image[0], 0x11);
        EXPECT_EQ(image[1], 0x22);
        EXPECT_EQ(image[2], 0x33);
    }
}

TEST_F(HexFile, ChecksumErrorNamesThePhysicalLine) {
    const HexLoad result =
        load(":020000040000FA\n:0100000011EE\n\n:00000001FF\n\r\n:0100010022DC\n:0100020033CB\n");
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.message, "Checksum error in intel hex file at line 7");
    // With a bare CR as line end, the second record sums to 1+1+0x22+0xDD = 0x101, which is not 0
    // modulo 256.
    EXPECT_EQ(load(":0100000011EE\r:0100010022DD\r").message,
              "Checksum error in intel hex file at line 2");
}

TEST_F(HexFile, ShortRecordReadsMissingFieldsAsZero) {
    EXPECT_FALSE(load(":0100000011EE\n:01").complete);  // count 1, checksum missing: sum 1
    // ":00" gives count 0 and every other field 0, so its sum is 0 and the load completes.
    EXPECT_TRUE(load(":0100000011EE\n:00").complete);
}

TEST_F(HexFile, LineNumbersGoBeyondSixteenBits) {
    std::string text;
    for (int line = 0; line < 40000; ++line) {
        text += ":00000001FF\n";
    }
    // 1+0x11+0xEF = 257, so the checksum fails on the line after the 40000 end records.
    EXPECT_EQ(load(text + ":0100000011EF\n").message,
              "Checksum error in intel hex file at line 40001");
}

TEST_F(HexFile, WideSumsAndLongRecords) {
    // 200 bytes of 0xFF sum far beyond a 16-bit count.
    const std::vector<std::uint8_t> values(200, 0xFF);
    // A record of 200 bytes is 411 characters long, well under the line limit.
    const HexLoad result = load(toHexRecord(values, 0x1000, 0) + "\n");
    ASSERT_TRUE(result.complete) << result.message;
    EXPECT_EQ(image[0x1000 + 199], 0xFF);

    // The longest record, followed by a long tail of characters that are ignored.
    std::vector<std::uint8_t> longest(255);
    for (std::size_t i = 0; i < longest.size(); ++i) {
        longest[i] = static_cast<std::uint8_t>(i);
    }
    const HexLoad tail =
        load(toHexRecord(longest, 0x2000, 0) + std::string(5000, 'Z') + "\n:0100000011EE\n");
    ASSERT_TRUE(tail.complete) << tail.message;
    EXPECT_EQ(image[0x2000 + 254], 254);
    EXPECT_EQ(image[0], 0x11);
}

TEST_F(HexFile, DataBeyondTheImageIsRejectedWithItsLine) {
    const std::uint8_t one[] = {0x5A};
    const std::uint8_t two[] = {0x5A, 0x5B};
    // Slot 16384 exists: kept, and the reset leaves it alone.
    ASSERT_TRUE(load(toHexRecord(one, 0x4000, 0)).complete);
    // 0x4000 is 16384, the last slot of the image.
    EXPECT_EQ(image[16384], 0x5A);
    resetImage(image);
    EXPECT_EQ(image[16384], 0x5A);

    EXPECT_EQ(load(":00000001FF\n" + toHexRecord(two, 0x4000, 0)).message,
              "Data beyond the flash memory in intel hex file at line 2");
    EXPECT_EQ(load(toHexRecord(one, 0x8000, 0)).message,
              "Data beyond the flash memory in intel hex file at line 1");
    // At 0xFFFF both bytes lie beyond the image; the address is computed as an int, so it does not
    // wrap to 0.
    EXPECT_FALSE(load(toHexRecord(two, 0xFFFF, 0)).complete);
}

}  // namespace
}  // namespace kelofw
