/*
 * Checks the device model through answer() alone, as a client on the wire would. The fixture's
 * world clock is a plain field, so a test moves time by adding to `world` and the model's clock
 * follows. request() builds a zeroed frame with the code at byte 2 and the payload from byte 3.
 * payloadOf slices an answer's payload back out.
 */
#include "DeviceModel.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace devicesim {
namespace {

// A fixed world time gives the same clock and seeded-log results on every run.
constexpr std::int64_t kNow = 1372680309;

Request request(std::uint8_t code, std::vector<std::uint8_t> payload = {}) {
    Request r{};
    r[2] = code;
    std::copy(payload.begin(), payload.end(), r.begin() + 3);
    return r;
}

std::vector<std::uint8_t> payloadOf(const Answer& answer, std::size_t count) {
    return {answer.bytes.begin() + 3, answer.bytes.begin() + 3 + static_cast<long>(count)};
}

class DeviceModelTest : public ::testing::Test {
protected:
    std::int64_t world = kNow;
    // The lambda reads `world` on each call, so `world += 90` moves the device clock by 90
    // seconds.
    DeviceModel device{[this] { return world; }};
};

TEST_F(DeviceModelTest, EveryRequestIsAnsweredWithTwelveBytesCarryingItsCode) {
    // Covers the used codes and unused ones around them. The write codes among them get all-zero
    // payloads, which does not matter here because only the frame shape is checked.
    for (int code = 0; code <= 30; ++code) {
        const Answer answer = device.answer(request(static_cast<std::uint8_t>(code)));
        ASSERT_EQ(answer.bytes.size(), kFrameSize) << code;
        EXPECT_EQ(answer.bytes[2], code);
        EXPECT_FALSE(answer.hangUp);
    }
}

TEST_F(DeviceModelTest, WrittenSettingsTimersAndNameAreReadBack) {
    device.answer(request(4, {0x01, 0x00, 0x01, 0x01, 0xFF, 0x37}));
    device.answer(request(8, {3, 90, 20, 45}));
    // Together the two halves write "North gate", padded with spaces to 16 characters.
    device.answer(request(10, {'N', 'o', 'r', 't', 'h', ' ', 'g', 'a'}));
    device.answer(request(12, {'t', 'e', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(payloadOf(device.answer(request(3)), 6),
              (std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0x01, 0xFF, 0x37}));
    EXPECT_EQ(payloadOf(device.answer(request(7)), 4), (std::vector<std::uint8_t>{3, 90, 20, 45}));
    EXPECT_EQ(payloadOf(device.answer(request(9)), 8),
              (std::vector<std::uint8_t>{'N', 'o', 'r', 't', 'h', ' ', 'g', 'a'}));
    EXPECT_EQ(payloadOf(device.answer(request(11)), 8),
              (std::vector<std::uint8_t>{'t', 'e', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(device.name, "North gate      ");
}

TEST_F(DeviceModelTest, StatusRevisionAndServiceDateSitWhereTheProgramReadsThem) {
    device.status = 0x5A;
    device.firmwareRev = "2v1";
    device.serviceDate = 0x51D1703D;
    const Answer status = device.answer(request(1));
    EXPECT_EQ(status.bytes[7], 0x5A);
    // The three-character revision is followed by five zero bytes from the zeroed frame.
    EXPECT_EQ(payloadOf(device.answer(request(19)), 8),
              (std::vector<std::uint8_t>{'2', 'v', '1', 0, 0, 0, 0, 0}));
    EXPECT_EQ(payloadOf(device.answer(request(13)), 4),
              (std::vector<std::uint8_t>{0x3D, 0x70, 0xD1, 0x51}));
}

TEST_F(DeviceModelTest, ClockTicksAndSettingItLogsTheChange) {
    EXPECT_EQ(device.clock(), kNow);
    world += 90;
    EXPECT_EQ(device.clock(), kNow + 90);
    // The payload 00 00 00 50 sets the clock to 0x50000000; five seconds later the read gives
    // 0x50000005.
    device.answer(request(16, {0x00, 0x00, 0x00, 0x50}));  // 0x50000000
    EXPECT_EQ(device.clock(), 0x50000000u);
    world += 5;
    EXPECT_EQ(payloadOf(device.answer(request(15)), 4),
              (std::vector<std::uint8_t>{0x05, 0x00, 0x00, 0x50}));
    // The TimeSet record took one six-byte slot, and reading address 0 shows it stamped with the
    // newly set time.
    EXPECT_EQ(device.logPointer(), 6);
    EXPECT_EQ(payloadOf(device.answer(request(5, {0, 0})), 6),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x50, EventCode::TimeSet, 0}));
}

TEST_F(DeviceModelTest, LogRecordsAreReadByAddressAndErasedMemoryReadsFF) {
    device.addEvent(0x11223344, EventCode::InputChange, 0x85);
    device.addEvent(0x11223345, EventCode::SystemSet);
    // Two six-byte records leave the pointer at 12, which reads as 0C 00.
    EXPECT_EQ(payloadOf(device.answer(request(17)), 2), (std::vector<std::uint8_t>{12, 0}));
    EXPECT_EQ(payloadOf(device.answer(request(21, {6, 0})), 6),
              (std::vector<std::uint8_t>{0x45, 0x33, 0x22, 0x11, 1, 0}));
    EXPECT_EQ(payloadOf(device.answer(request(5, {0, 0})), 6),
              (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 8, 0x85}));
    EXPECT_EQ(payloadOf(device.answer(request(21, {12, 0})), 6),
              std::vector<std::uint8_t>(6, 0xFF));
    // E0 1F is address 8160, the first byte past the end of the log.
    EXPECT_EQ(payloadOf(device.answer(request(21, {0xE0, 0x1F})), 6),  // 8160: past the end
              std::vector<std::uint8_t>(6, 0xFF));
}

TEST_F(DeviceModelTest, TheLogPointerWrapsAtTheEndOfMemory) {
    // 1359 records fill addresses 0 to 8153, which leaves the pointer at 8154, the last slot.
    for (int i = 0; i < 1359; ++i) {
        device.addEvent(static_cast<std::uint32_t>(kNow + i), EventCode::SystemSet);
    }
    EXPECT_EQ(device.logPointer(), 8154);
    device.addEvent(kNow, EventCode::SystemUnset);
    EXPECT_EQ(device.logPointer(), 0);
    // The last record goes in at 8154 (DA 1F); frame byte 7 is its code.
    EXPECT_EQ(device.answer(request(21, {0xDA, 0x1F})).bytes[7], EventCode::SystemUnset);
}

TEST_F(DeviceModelTest, FluidCalibrationClimbsOnlyAfterTheStartCommand) {
    // The model ignores the payload of a progress read; byte 3 of the answer is the percentage.
    const auto progress = [&] { return device.answer(request(23, {0xAA, 0xAA})).bytes[3]; };
    EXPECT_EQ(progress(), 100);                            // the last calibration finished long ago
    device.answer(request(24, {0xAA, 0xAB, 0xAC, 0x00}));  // wrong key: ignored
    EXPECT_EQ(progress(), 100);
    device.fluidCalStep = 40;
    device.answer(request(24, {0xAA, 0xAB, 0xAC, 0xAD}));
    EXPECT_TRUE(device.fluidCalRunning());
    EXPECT_EQ(progress(), 40);
    EXPECT_EQ(progress(), 80);
    // min(100, 80 + 40) caps the third read at 100 and ends the run.
    EXPECT_EQ(progress(), 100);
    EXPECT_FALSE(device.fluidCalRunning());
    EXPECT_EQ(progress(), 100);
}

TEST_F(DeviceModelTest, FaultsChangeTheAnswerForAsManyRequestsAsAsked) {
    struct Case {
        Fault fault;
        std::size_t size;
        int code;
        bool hangUp;
    };
    // A code of -1 means the code byte is not checked, since those answers are empty.
    const Case cases[] = {
        {Fault::Silence, 0, -1, false},
        {Fault::ShortReply, 5, 1, false},
        {Fault::UnknownReplyCode, 12, DeviceModel::kUnknownReplyCode, false},
        {Fault::HangUp, 0, -1, true},
    };
    for (const Case& c : cases) {
        device.setFault(c.fault, 2);
        for (int i = 0; i < 2; ++i) {
            const Answer answer = device.answer(request(1));
            EXPECT_EQ(answer.bytes.size(), c.size);
            if (c.code >= 0) {
                EXPECT_EQ(answer.bytes[2], c.code);
            }
            EXPECT_EQ(answer.hangUp, c.hangUp);
        }
        // After two faulty requests the count has run out, so the third answer is whole and the
        // fault is back to None.
        EXPECT_EQ(device.answer(request(1)).bytes.size(), kFrameSize);
        EXPECT_EQ(device.fault(), Fault::None);
    }
    // With the default count of -1 the fault never runs out.
    device.setFault(Fault::Silence);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(device.answer(request(1)).bytes.empty());
    }
}

TEST_F(DeviceModelTest, TheSeededLogHoldsAFewDozenRecentEventsInOrder) {
    device.seedLog(kNow);
    // The seeded log does not wrap, so the pointer divided by six is the number of records.
    const int count = device.logPointer() / DeviceModel::kRecordSize;
    EXPECT_GE(count, 30);
    EXPECT_LE(count, 50);  // all of them listed on connecting
    std::uint32_t previous = 0;
    bool inputChange = false;
    bool statusChange = false;
    for (int i = 0; i < count; ++i) {
        const int address = i * DeviceModel::kRecordSize;
        const Answer answer = device.answer(request(21, {static_cast<std::uint8_t>(address & 0xFF),
                                                         static_cast<std::uint8_t>(address >> 8)}));
        const std::uint32_t time = answer.bytes[3] | answer.bytes[4] << 8 | answer.bytes[5] << 16 |
                                   static_cast<std::uint32_t>(answer.bytes[6]) << 24;
        // Times must rise strictly and lie within the eleven days before kNow, which covers the
        // ten days seedLog writes.
        EXPECT_GT(time, previous);
        EXPECT_LT(time, kNow);
        EXPECT_GT(time, kNow - 11 * 86400);
        previous = time;
        const int code = answer.bytes[7];
        EXPECT_GE(code, 1);
        EXPECT_LE(code, 20);
        inputChange |= code == EventCode::InputChange;
        statusChange |= code == EventCode::StatusChange;
    }
    EXPECT_TRUE(inputChange);
    EXPECT_TRUE(statusChange);
}

}  // namespace
}  // namespace devicesim
