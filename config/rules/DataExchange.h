// The window's data exchange: the five number edits and the fields they feed.
//
// Reading from the window takes the fields in a fixed order, converts each text
// to an integer and checks its range at once; it stops at the first field that
// fails. A value out of range is stored before the check rejects it, a text that
// is not a number leaves its field as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ControlId.h"
#include "WindowFields.h"

namespace configui {

struct ExchangeField {
    ControlId control;
    int WindowFields::*member;
    int min;
    int max;
};

// The fields in the order the exchange reads them.
inline constexpr ExchangeField kExchangeFields[] = {
    {ControlId::Address, &WindowFields::address, 1, 16},
    {ControlId::Retrig, &WindowFields::retrig, 0, 65000},
    {ControlId::Run, &WindowFields::run, 0, 6500},
    {ControlId::CommPort, &WindowFields::commPort, 1, 9},
    {ControlId::BackStop, &WindowFields::backStop, 0, 6500},
};

inline constexpr char kNotAnIntegerMessage[] = "Please enter an integer.";

// "Please enter an integer between 1 and 16."
std::string rangeMessage(int min, int max);

// A decimal integer with optional blanks around it and an optional sign;
// nothing for anything else, including numbers that do not fit an int.
std::optional<int> parseDialogInt(const std::string& text);

struct ExchangeFailure {
    ControlId control;  // the field that gets the focus
    std::string message;
};

// The text of a number edit as it stands.
using FieldText = std::function<std::string(ControlId)>;

// Reads the edits into `fields`. Shows nothing itself: the caller shows the
// failure's message and moves the focus.
std::optional<ExchangeFailure> readFieldsFromWindow(const FieldText& textOf, WindowFields& fields);

// The same for one field alone, as typing in it checks it: the other fields
// are checked where they are used.
std::optional<ExchangeFailure> readFieldFromWindow(ControlId control, const FieldText& textOf,
                                                   WindowFields& fields);

}  // namespace configui
