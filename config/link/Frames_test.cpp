#include "Frames.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MemoryControls.h"

namespace devicelink {
namespace {

using Bytes = std::vector<int>;

// Bytes `first` to `last` of a frame.
Bytes slice(const Frame& frame, int first, int last) {
    return Bytes(frame.begin() + first, frame.begin() + last + 1);
}

Frame build(int code, MemoryControls& window, RequestSources sources = {}, Frame frame = {}) {
    frame[2] = code;
    buildRequest(code, frame, window, sources);
    return frame;
}

constexpr ControlId kContactBoxes[] = {
    ControlId::AuxOutNormallyClosed,    ControlId::AuxOutLatching,
    ControlId::MainFaultNormallyClosed, ControlId::MainFaultLatching,
    ControlId::TrigRelayNormallyClosed, ControlId::TrigRelayLatching,
};

TEST(buildRequest, DefaultSettingsGoOutAsTheKnownModeBlock) {
    MemoryControls window;
    window.applyDefaults();
    const Frame frame = build(WriteSettings, window);
    EXPECT_EQ(slice(frame, 0, 2), (Bytes{0x00, 0x00, 0x04}));
    EXPECT_EQ(slice(frame, 3, 11), (Bytes{0x00, 0x01, 0x00, 0x00, 0x0F, 0x12, 0x00, 0x00, 0x00}));
    EXPECT_EQ(window.fields().relayOptions, 0x0F);
}

TEST(buildRequest, ContactFlagsSetABitPerUncheckedBoxAndTwoForMainFault) {
    struct Case {
        std::vector<ControlId> checked;
        int flags;
    };
    const Case cases[] = {
        {{}, 0xFF},
        {{std::begin(kContactBoxes), std::end(kContactBoxes)}, 0x00},
        {{ControlId::AuxOutNormallyClosed, ControlId::AuxOutLatching, ControlId::MainFaultLatching,
          ControlId::TrigRelayNormallyClosed, ControlId::TrigRelayLatching},
         0x30},
        {{ControlId::AuxOutNormallyClosed, ControlId::AuxOutLatching,
          ControlId::MainFaultNormallyClosed, ControlId::TrigRelayNormallyClosed,
          ControlId::TrigRelayLatching},
         0x03},
        {{ControlId::AuxOutLatching, ControlId::MainFaultNormallyClosed,
          ControlId::MainFaultLatching, ControlId::TrigRelayLatching},
         0xC0},
    };
    for (const Case& c : cases) {
        MemoryControls window;
        for (const ControlId box : c.checked) {
            window.setChecked(box, true);
        }
        EXPECT_EQ(build(WriteSettings, window)[7], c.flags);
        EXPECT_EQ(window.fields().relayOptions, c.flags);
    }
}

TEST(buildRequest, OptionFlagsCarryFanModeAndTheThreeOptionBoxes) {
    MemoryControls window;
    window.setSelection(ControlId::FanMode, 2);  // "Always Fast"
    for (const ControlId box :
         {ControlId::FaultSuppressOn, ControlId::VoltageApplied, ControlId::PowerSaveOn}) {
        window.setChecked(box, true);
    }
    EXPECT_EQ(build(WriteSettings, window)[8], 0x27);

    MemoryControls slow;
    slow.setSelection(ControlId::FanMode, 0);
    EXPECT_EQ(build(WriteSettings, slow)[8], 0x00);
}

TEST(buildRequest, AComboWithoutSelectionGoesOutAsFF) {
    MemoryControls window;  // nothing selected anywhere
    const Frame frame = build(WriteSettings, window);
    EXPECT_EQ(slice(frame, 3, 6), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(frame[8], 0xF0);
}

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
        MemoryControls window;
        window.setText(ControlId::MachineName, c.name);
        // A longer name in the previous frame must not show through.
        Frame previous;
        previous.fill(0x5A);
        EXPECT_EQ(slice(build(WriteName1, window, {}, previous), 3, 10), c.first) << c.name;
        EXPECT_EQ(slice(build(WriteName2, window, {}, previous), 3, 10), c.second) << c.name;
        EXPECT_EQ(window.fields().machineName, c.name);
    }
}

TEST(buildRequest, TimersGoOutAsLowBytesFollowedByZeros) {
    MemoryControls window;
    window.fields() = {.address = 2, .retrig = 0, .run = 10, .backStop = 15};
    EXPECT_EQ(slice(build(WriteTimers, window), 3, 11),
              (Bytes{0x02, 0x00, 0x0F, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}));
    window.fields().retrig = 300;
    EXPECT_EQ(build(WriteTimers, window)[4], 300 & 0xFF);
}

TEST(buildRequest, AddressesTimesAndMagicNumbersFillOnlyTheirBytes) {
    MemoryControls window;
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
        const Frame frame = build(c.code, window, sources, previous);
        EXPECT_EQ(slice(frame, 0, 2), (Bytes{0, 0, c.code})) << "code " << c.code;
        EXPECT_EQ(slice(frame, 3, 11), c.bytes3to11) << "code " << c.code;
    }
}

TEST(applyStatus, MarksEachIndicatorFromItsBit) {
    MemoryControls window;
    window.setChecked(ControlId::Heat, true);
    applyStatus(0x1C7, window);  // only the low 8 bits count
    const std::pair<ControlId, bool> expected[] = {
        {ControlId::BattOk, true},  {ControlId::MainsOk, true},  {ControlId::Ready, true},
        {ControlId::Heat, false},   {ControlId::HtError, false}, {ControlId::LowOk, false},
        {ControlId::FluidOk, true}, {ControlId::SysOk, true},
    };
    for (const auto& [indicator, marked] : expected) {
        EXPECT_EQ(window.isChecked(indicator), marked) << static_cast<int>(indicator);
    }
}

TEST(applyModeBlock, ContactBitsCheckTheirBoxesWhenClear) {
    struct Case {
        int contacts;
        std::vector<ControlId> unchecked;
    };
    const Case cases[] = {
        {0xFF, {std::begin(kContactBoxes), std::end(kContactBoxes)}},
        {0x00, {}},
        {0x30, {ControlId::MainFaultNormallyClosed}},
        {0x20, {}},  // only bit 4 of the pair is read back
        {0x02, {}},  // only bit 0 of the pair is read back
        {0x8C,
         {ControlId::AuxOutNormallyClosed, ControlId::AuxOutLatching,
          ControlId::TrigRelayLatching}},
    };
    for (const Case& c : cases) {
        MemoryControls window;
        const std::array<int, 6> block = {0, 0, 0, 0, c.contacts, 0};
        applyModeBlock(block, window);
        for (const ControlId box : kContactBoxes) {
            const bool expectChecked =
                std::find(c.unchecked.begin(), c.unchecked.end(), box) == c.unchecked.end();
            EXPECT_EQ(window.isChecked(box), expectChecked)
                << "contacts " << c.contacts << " box " << static_cast<int>(box);
        }
    }
}

TEST(applyModeBlock, SelectsModesAndFanAndSetsTheOptionBoxes) {
    MemoryControls window;
    const std::array<int, 6> block = {0x01, 0x10, 0x21, 0x05, 0x00, 0x37};
    applyModeBlock(block, window);
    EXPECT_EQ(window.selection(ControlId::AuxOutMode), 1);
    EXPECT_EQ(window.selection(ControlId::AuxInMode), 0);  // high bits ignored
    EXPECT_EQ(window.selection(ControlId::MainFaultMode), 1);
    EXPECT_EQ(window.selection(ControlId::TrigRelayMode), kNoSelection);  // 5 is past the list
    EXPECT_EQ(window.selection(ControlId::FanMode), 3);
    EXPECT_TRUE(window.isChecked(ControlId::FaultSuppressOn));
    EXPECT_TRUE(window.isChecked(ControlId::VoltageApplied));
    EXPECT_TRUE(window.isChecked(ControlId::PowerSaveOn));

    const std::array<int, 6> cleared = {0, 0, 0, 0, 0, 0x08};
    applyModeBlock(cleared, window);
    EXPECT_EQ(window.selection(ControlId::FanMode), 0);
    EXPECT_FALSE(window.isChecked(ControlId::FaultSuppressOn));
    EXPECT_FALSE(window.isChecked(ControlId::VoltageApplied));
    EXPECT_FALSE(window.isChecked(ControlId::PowerSaveOn));
}

TEST(applyModeBlock, ReadsBackWhatWriteSettingsSent) {
    MemoryControls sent;
    sent.setSelection(ControlId::AuxOutMode, 1);
    sent.setSelection(ControlId::AuxInMode, 0);
    sent.setSelection(ControlId::MainFaultMode, 1);
    sent.setSelection(ControlId::TrigRelayMode, 1);
    sent.setSelection(ControlId::FanMode, 3);
    sent.setChecked(ControlId::AuxOutLatching, true);
    sent.setChecked(ControlId::MainFaultNormallyClosed, true);
    sent.setChecked(ControlId::PowerSaveOn, true);
    const Frame frame = build(WriteSettings, sent);

    MemoryControls received;
    applyModeBlock(std::span<const int, 6>(frame.data() + 3, 6), received);
    for (const ControlId combo :
         {ControlId::AuxOutMode, ControlId::AuxInMode, ControlId::MainFaultMode,
          ControlId::TrigRelayMode, ControlId::FanMode}) {
        EXPECT_EQ(received.selection(combo), sent.selection(combo));
    }
    for (const ControlId box : kContactBoxes) {
        EXPECT_EQ(received.isChecked(box), sent.isChecked(box)) << static_cast<int>(box);
    }
    for (const ControlId box :
         {ControlId::FaultSuppressOn, ControlId::VoltageApplied, ControlId::PowerSaveOn}) {
        EXPECT_EQ(received.isChecked(box), sent.isChecked(box)) << static_cast<int>(box);
    }
}

TEST(applyTimers, StoresTheFieldsAndShowsThemInTheEdits) {
    MemoryControls window;
    window.fields().commPort = 4;
    const std::array<int, 4> timers = {3, 90, 20, 45};
    applyTimers(timers, window);
    EXPECT_EQ(window.fields().address, 3);
    EXPECT_EQ(window.fields().retrig, 90);
    EXPECT_EQ(window.fields().backStop, 20);
    EXPECT_EQ(window.fields().run, 45);
    EXPECT_EQ(window.text(ControlId::Address), "3");
    EXPECT_EQ(window.text(ControlId::Retrig), "90");
    EXPECT_EQ(window.text(ControlId::BackStop), "20");
    EXPECT_EQ(window.text(ControlId::Run), "45");
    EXPECT_EQ(window.text(ControlId::CommPort), "4");
}

}  // namespace
}  // namespace devicelink
