/*
 * Tests request building and reply decoding. build wraps buildRequest the way the engine calls it:
 * it sets the code byte, points the sources at a given record, and starts from a given previous
 * frame, so a test can see which bytes a code leaves alone. slice takes an inclusive byte range.
 * The cases cover the factory mode block, contact and option bits, modes with no choice, name
 * halves, timers, address and time payloads, codes without payload, and reading back what a
 * settings write sent.
 */
#include "Frames.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace devicelink {
namespace {

using Bytes = std::vector<int>;

// Bytes `first` to `last` of a frame.
Bytes slice(const Frame& frame, int first, int last) {
    // Both ends are inclusive, so slice(frame, 3, 11) returns nine bytes.
    return Bytes(frame.begin() + first, frame.begin() + last + 1);
}

// Taking the sources by value lets the settings pointer be set without touching the caller's copy.
// The default frame starts all zero.
Frame build(int code, const SettingsRecord& settings, RequestSources sources = {},
            Frame frame = {}) {
    frame[2] = code;
    sources.settings = &settings;
    buildRequest(code, frame, sources);
    return frame;
}

// All six contacts as a record: normally closed, latching, for aux out, main
// fault and trig relay in turn.
SettingsRecord withContacts(std::array<bool, 6> set) {
    SettingsRecord settings;
    settings.auxOutContact = {set[0], set[1]};
    settings.mainFaultContact = {set[2], set[3]};
    settings.trigRelayContact = {set[4], set[5]};
    return settings;
}

// Factory options 0x12 are fan mode 1 in the high nibble plus voltage applied (0x02). Contacts
// 0x0F are all normally closed and none latching.
TEST(buildRequest, FactorySettingsGoOutAsTheKnownModeBlock) {
    const Frame frame = build(WriteSettings, factorySettings());
    EXPECT_EQ(slice(frame, 0, 2), (Bytes{0x00, 0x00, 0x04}));
    EXPECT_EQ(slice(frame, 3, 11), (Bytes{0x00, 0x01, 0x00, 0x00, 0x0F, 0x12, 0x00, 0x00, 0x00}));
    EXPECT_EQ(contactFlags(factorySettings()), 0x0F);
}

// Every property false gives 0x80 | 0x30 | 0x40 | 0x08 | 0x03 | 0x04 = 0xFF. Main fault not
// normally closed adds both of its bits, 0x30. Aux out and trig relay both normally open give 0x80
// | 0x40 = 0xC0.
TEST(buildRequest, ContactFlagsSetABitPerContactNotAsNamedAndTwoForMainFault) {
    struct Case {
        std::array<bool, 6> contacts;
        int flags;
    };
    const Case cases[] = {
        {{false, false, false, false, false, false}, 0xFF},
        {{true, true, true, true, true, true}, 0x00},
        {{true, true, false, true, true, true}, 0x30},
        {{true, true, true, false, true, true}, 0x03},
        {{false, true, true, true, false, true}, 0xC0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build(WriteSettings, withContacts(c.contacts))[7], c.flags);
    }
}

TEST(buildRequest, OptionFlagsCarryFanModeAndTheThreeOptions) {
    SettingsRecord settings;
    settings.fanControl = 2;  // "Always Fast"
    settings.faultSuppress = settings.voltageApplied = settings.powerSave = true;
    EXPECT_EQ(build(WriteSettings, settings)[8], 0x27);

    settings.fanControl = 0;
    settings.faultSuppress = settings.voltageApplied = settings.powerSave = false;
    EXPECT_EQ(build(WriteSettings, settings)[8], 0x00);
}

// kNoChoice in the fan mode fills the high nibble of byte 8 after the shift and mask.
TEST(buildRequest, AModeWithoutChoiceGoesOutAsFF) {
    SettingsRecord settings;
    settings.auxOut = settings.auxIn = settings.mainFault = settings.trigRelay =
        settings.fanControl = kNoChoice;
    const Frame frame = build(WriteSettings, settings);
    EXPECT_EQ(slice(frame, 3, 6), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(frame[8] & 0xF0, 0xF0);
}

// The previous frame is filled with 0x5A, so any byte that padding fails to overwrite would show.
// A 20-character name is cut at 16. Bytes such as 0xE4 and 0xDF go out unchanged.
TEST(buildRequest, NameHalvesArePaddedWithBlanksAndCutAtSixteen) {
    struct Case {
        std::string name;
        Bytes first;
        Bytes second;
    };
    const Bytes blanks(8, 0x20);
    const Case cases[] = {
        {"ABC", {0x41, 0x42, 0x43, 0x20, 0x20, 0x20, 0x20, 0x20}, blanks},
        {"", blanks, blanks},
        {"12345678", {'1', '2', '3', '4', '5', '6', '7', '8'}, blanks},
        {"Warehouse door 7",
         {'W', 'a', 'r', 'e', 'h', 'o', 'u', 's'},
         {'e', ' ', 'd', 'o', 'o', 'r', ' ', '7'}},
        {"ABCDEFGHIJKLMNOPQRST",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
         {'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'}},
        {"Lager \xE4u\xDF",
         {'L', 'a', 'g', 'e', 'r', ' ', 0xE4, 'u'},
         {0xDF, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
    };
    for (const Case& c : cases) {
        SettingsRecord settings;
        settings.name = c.name;
        // A longer name in the previous frame must not show through.
        Frame previous;
        previous.fill(0x5A);
        EXPECT_EQ(slice(build(WriteNameFirstHalf, settings, {}, previous), 3, 10), c.first)
            << c.name;
        EXPECT_EQ(slice(build(WriteNameSecondHalf, settings, {}, previous), 3, 10), c.second)
            << c.name;
    }
}

// The second check shows that only the low byte is sent: 300 becomes 0x2C.
TEST(buildRequest, TimersGoOutAsLowBytesFollowedByZeros) {
    SettingsRecord settings;
    EXPECT_EQ(slice(build(WriteTimers, settings), 3, 11),
              (Bytes{0x02, 0x00, 0x0F, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}));
    settings.retrig = 300;
    EXPECT_EQ(build(WriteTimers, settings)[4], 300 & 0xFF);
}

// The 0x77 background marks the bytes a code leaves alone. 1194 is 0x04AA and 8154 is 0x1FDA, both
// sent lowest byte first. Codes 2 and 99 hit the default branch and add no payload.
TEST(buildRequest, AddressesTimesAndMagicNumbersFillOnlyTheirBytes) {
    Frame previous;
    previous.fill(0x77);
    const RequestSources sources{
        .monitorAddress = 1194, .downloadAddress = 8154, .pcTime = 0x51D1703D};
    struct Case {
        int code;
        Bytes bytes3to11;
    };
    const Case cases[] = {
        {ReadEvent, {0xAA, 0x04, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}},
        {ReadLogRecord, {0xDA, 0x1F, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}},
        {WriteClock, {0x3D, 0x70, 0xD1, 0x51, 0x77, 0x77, 0x77, 0x77, 0x77}},
        {WriteServiceDate, {0x3D, 0x70, 0xD1, 0x51, 0x77, 0x77, 0x77, 0x77, 0x77}},
        {ReadFluidCal, {0xAA, 0xAA, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}},
        {StartFluidCal, {0xAA, 0xAB, 0xAC, 0xAD, 0x77, 0x77, 0x77, 0x77, 0x77}},
        {ReadStatus, Bytes(9, 0x77)},
        {ReadLogPointer, Bytes(9, 0x77)},
        {2, Bytes(9, 0x77)},
        {99, Bytes(9, 0x77)},
    };
    for (const Case& c : cases) {
        const Frame frame = build(c.code, factorySettings(), sources, previous);
        EXPECT_EQ(slice(frame, 0, 2), (Bytes{0, 0, c.code})) << "code " << c.code;
        EXPECT_EQ(slice(frame, 3, 11), c.bytes3to11) << "code " << c.code;
    }
}

// 0x20 and 0x02 each set only the unread bit of a main fault pair, so nothing changes. 0x8C is
// 0x80 | 0x08 | 0x04: aux out neither normally closed nor latching, and trig relay not latching.
TEST(decodeModeBlock, ContactBitsClearMeanTheContactIsAsNamed) {
    struct Case {
        int contacts;
        std::array<bool, 6> expected;
    };
    const Case cases[] = {
        {0xFF, {false, false, false, false, false, false}},
        {0x00, {true, true, true, true, true, true}},
        {0x30, {true, true, false, true, true, true}},
        {0x20, {true, true, true, true, true, true}},  // only bit 4 of the pair is read back
        {0x02, {true, true, true, true, true, true}},  // only bit 0 of the pair is read back
        {0x8C, {false, false, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SettingsRecord settings;
        const std::array<int, 6> block = {0, 0, 0, 0, c.contacts, 0};
        decodeModeBlock(block, settings);
        const SettingsRecord expected = withContacts(c.expected);
        EXPECT_EQ(settings.auxOutContact, expected.auxOutContact) << c.contacts;
        EXPECT_EQ(settings.mainFaultContact, expected.mainFaultContact) << c.contacts;
        EXPECT_EQ(settings.trigRelayContact, expected.trigRelayContact) << c.contacts;
    }
}

// Byte 0x10 reads as 0 because only the low nibble is kept. 0x37 gives fan 3 plus all three
// options. The second block, 0x08, shows that bit 3 of the option byte sets nothing.
TEST(decodeModeBlock, TakesModesFanAndOptions) {
    SettingsRecord settings;
    const std::array<int, 6> block = {0x01, 0x10, 0x21, 0x05, 0x00, 0x37};
    decodeModeBlock(block, settings);
    EXPECT_EQ(settings.auxOut, 1);
    EXPECT_EQ(settings.auxIn, 0);  // high bits ignored
    EXPECT_EQ(settings.mainFault, 1);
    EXPECT_EQ(settings.trigRelay, 5);  // kept as the device holds it
    EXPECT_EQ(settings.fanControl, 3);
    EXPECT_TRUE(settings.faultSuppress);
    EXPECT_TRUE(settings.voltageApplied);
    EXPECT_TRUE(settings.powerSave);

    const std::array<int, 6> cleared = {0, 0, 0, 0, 0, 0x08};
    decodeModeBlock(cleared, settings);
    EXPECT_EQ(settings.fanControl, 0);
    EXPECT_FALSE(settings.faultSuppress);
    EXPECT_FALSE(settings.voltageApplied);
    EXPECT_FALSE(settings.powerSave);
}

// Main fault not latching is written as 0x03 and read back through 0x01. faultSuppress keeps its
// default on both sides, so the whole record must compare equal.
TEST(decodeModeBlock, ReadsBackWhatWriteSettingsSent) {
    SettingsRecord sent = withContacts({false, true, true, false, false, false});
    sent.auxOut = 1;
    sent.auxIn = 0;
    sent.mainFault = 1;
    sent.trigRelay = 1;
    sent.fanControl = 3;
    sent.powerSave = true;
    sent.voltageApplied = false;
    const Frame frame = build(WriteSettings, sent);

    SettingsRecord received;
    decodeModeBlock(std::span<const int, 6>(frame.data() + 3, 6), received);
    EXPECT_EQ(received, sent);
}

// 0x12D is cut to its low byte, 0x2D, and the write sends that same byte back out.
TEST(decodeTimers, TakesAddressAndTimersAsBytes) {
    SettingsRecord settings;
    const std::array<int, 4> timers = {3, 90, 20, 0x12D};
    decodeTimers(timers, settings);
    EXPECT_EQ(settings.address, 3);
    EXPECT_EQ(settings.retrig, 90);
    EXPECT_EQ(settings.backStop, 20);
    EXPECT_EQ(settings.run, 0x2D);
    EXPECT_EQ(slice(build(WriteTimers, settings), 3, 6), (Bytes{3, 90, 20, 0x2D}));
}

}  // namespace
}  // namespace devicelink
