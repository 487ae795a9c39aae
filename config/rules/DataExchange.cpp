/*
 * Converts the window's number edits into WindowFields. Each field's text is parsed by
 * parseDialogInt, written through the member pointer in its kExchangeFields entry, then checked
 * against that entry's range. The whole-window read walks the table in order and returns the first
 * failure; the single-field read finds its entry by control.
 */
#include "DataExchange.h"

#include <cctype>
#include <charconv>

namespace configui {

std::string rangeMessage(int min, int max) {
    return "Please enter an integer between " + std::to_string(min) + " and " +
           std::to_string(max) + ".";
}

std::optional<int> parseDialogInt(const std::string& text) {
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) {
        ++first;
    }
    while (last > first && isBlank(text[last - 1])) {
        --last;
    }
    // For example "+7" skips the plus and parses 7; "+-1" would otherwise parse as -1, so it is
    // refused here.
    if (first < last && text[first] == '+') {
        ++first;  // from_chars takes a minus sign but not a plus sign
        if (first < last && text[first] == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // An empty span, a number out of range or trailing characters such as "1a" all give nothing.
    if (begin == end || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

namespace {

std::optional<ExchangeFailure> readField(const ExchangeField& field, const FieldText& textOf,
                                         WindowFields& fields) {
    const std::optional<int> value = parseDialogInt(textOf(field.control));
    if (!value) {
        return ExchangeFailure{field.control, kNotAnIntegerMessage};
    }
    // Stored before the range check, so a rejected value such as a Run of 6501 stays in the field.
    fields.*field.member = *value;
    if (*value < field.min || *value > field.max) {
        return ExchangeFailure{field.control, rangeMessage(field.min, field.max)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ExchangeFailure> readFieldsFromWindow(const FieldText& textOf, WindowFields& fields) {
    for (const ExchangeField& field : kExchangeFields) {
        if (auto failure = readField(field, textOf, fields)) {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<ExchangeFailure> readFieldFromWindow(ControlId control, const FieldText& textOf,
                                                   WindowFields& fields) {
    for (const ExchangeField& field : kExchangeFields) {
        if (field.control == control) {
            return readField(field, textOf, fields);
        }
    }
    // A control with no entry in the table counts as read.
    return std::nullopt;
}

}  // namespace configui
