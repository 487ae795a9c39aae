/*
 * Tests parseDialogInt case by case and the whole-window exchange, with edit texts kept in a map
 * that the FieldText lambda reads. Each exchange test types five texts, runs readFieldsFromWindow
 * and checks which field failed, its message and which fields were written. The tests rely on the
 * default WindowFields values 2, 0, 10, 2, 15.
 */
#include "DataExchange.h"

#include <gtest/gtest.h>

#include <map>

namespace configui {
namespace {

using configui::ControlId;

TEST(parseDialogInt, AcceptsDecimalIntegersOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"15", 15},
        {" 42 ", 42},
        {"-3", -3},
        {"+7", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"1a", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"2.5", std::nullopt},
        {"99999999999", std::nullopt},  // does not fit an int
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDialogInt(c.text), c.value) << "text \"" << c.text << "\"";
    }
}

class ExchangeTest : public ::testing::Test {
protected:
    void type(const char* address, const char* retrig, const char* run, const char* commPort,
              const char* backStop) {
        texts[ControlId::Address] = address;
        texts[ControlId::Retrig] = retrig;
        texts[ControlId::Run] = run;
        texts[ControlId::CommPort] = commPort;
        texts[ControlId::BackStop] = backStop;
    }

    std::map<ControlId, std::string> texts;
    // texts[field] inserts an empty text for a control never typed, which the parser refuses.
    const FieldText window = [this](ControlId field) { return texts[field]; };
    WindowFields fields;  // 2, 0, 10, 2, 15
};

TEST_F(ExchangeTest, ReadsAllFieldsWhenEachIsInRange) {
    type("16", "65000", "6500", "9", "0");
    EXPECT_FALSE(readFieldsFromWindow(window, fields));
    EXPECT_EQ(fields.address, 16);
    EXPECT_EQ(fields.retrig, 65000);
    EXPECT_EQ(fields.run, 6500);
    EXPECT_EQ(fields.commPort, 9);
    EXPECT_EQ(fields.backStop, 0);
}

TEST_F(ExchangeTest, OutOfRangeValueIsStoredAndStopsTheFieldsAfterIt) {
    // Order: address, retrig, run, COM port, BackStop.
    type("5", "100", "6501", "7", "30");
    const auto failure = readFieldsFromWindow(window, fields);
    ASSERT_TRUE(failure);
    // Run is the third field read, so its failure leaves COM port at 2 and BackStop at 15 although
    // they were typed as 7 and 30.
    EXPECT_EQ(failure->control, ControlId::Run);
    EXPECT_EQ(failure->message, "Please enter an integer between 0 and 6500.");
    EXPECT_EQ(fields.address, 5);
    EXPECT_EQ(fields.retrig, 100);
    EXPECT_EQ(fields.run, 6501);    // stored before the check
    EXPECT_EQ(fields.commPort, 2);  // not read
    EXPECT_EQ(fields.backStop, 15);
}

TEST_F(ExchangeTest, TextThatIsNoNumberLeavesItsFieldAndStops) {
    type("3", "abc", "20", "4", "30");
    const auto failure = readFieldsFromWindow(window, fields);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->control, ControlId::Retrig);
    EXPECT_EQ(failure->message, "Please enter an integer.");
    EXPECT_EQ(fields.address, 3);
    // "abc" leaves retrig at its default 0, and run keeps 10 because reading stopped at retrig.
    EXPECT_EQ(fields.retrig, 0);
    EXPECT_EQ(fields.run, 10);
}

TEST_F(ExchangeTest, EachFieldNamesItsOwnRange) {
    struct Case {
        ControlId control;
        const char* badValue;
        const char* message;
    };
    const Case cases[] = {
        {ControlId::Address, "17", "Please enter an integer between 1 and 16."},
        {ControlId::Address, "0", "Please enter an integer between 1 and 16."},
        {ControlId::Retrig, "65001", "Please enter an integer between 0 and 65000."},
        {ControlId::Run, "-1", "Please enter an integer between 0 and 6500."},
        {ControlId::CommPort, "10", "Please enter an integer between 1 and 9."},
        {ControlId::BackStop, "6501", "Please enter an integer between 0 and 6500."},
    };
    for (const Case& c : cases) {
        // Each case starts from texts that are all in range, so the one bad value is the only
        // failure and the message must name its own field's range.
        type("2", "0", "10", "3", "15");
        texts[c.control] = c.badValue;
        // A fresh WindowFields each round keeps the cases apart.
        WindowFields read;
        const auto failure = readFieldsFromWindow(window, read);
        // The control is printed as its dialog ID, such as 1002 for the address.
        ASSERT_TRUE(failure) << static_cast<int>(c.control);
        EXPECT_EQ(failure->control, c.control);
        EXPECT_EQ(failure->message, c.message);
    }
}

}  // namespace
}  // namespace configui
