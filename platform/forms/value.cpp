/*
 * Implements variant arithmetic, comparison and conversion over Value, whose kinds include bool,
 * int32, double, currency, date, text, Empty and Null. Numeric kinds become a double through
 * NumberOf. Text operands are read as a number first, then as a date in the current year, and
 * otherwise raise a type mismatch named after the operation. Null carries through Concat, Add,
 * Subtract and Compare, but the conversion functions raise invalid use of Null. The result's kind
 * follows the operands: a date stays a date, and two int32 values stay int32 while the sum fits.
 */
#include "platform/forms/value.h"

#include <cmath>

#include "platform/forms/datetime.h"
#include "platform/win/error.h"
#include "platform/win/oledate.h"
#include "platform/win/textformat.h"

namespace forms {

namespace {

// Merges the lambdas into one visitor; in NumberOf the generic lambda catches text and Null.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The number a numeric kind holds (bool True is -1), or nothing for other kinds.
std::optional<double> NumberOf(const Value& v) {
    // True maps to -1, so True + 1 is 0; Empty counts as 0. Only text and Null return nullopt, so
    // callers must parse the one and reject the other.
    return std::visit(Overloaded{
                          [](bool b) -> std::optional<double> { return b ? -1.0 : 0.0; },
                          [](std::int32_t i) -> std::optional<double> { return i; },
                          [](double d) -> std::optional<double> { return d; },
                          [](CurrencyValue c) -> std::optional<double> {
                              return win::CurrencyUnitsToDouble(c.units);
                          },
                          [](DateValue d) -> std::optional<double> { return d.serial; },
                          [](EmptyValue) -> std::optional<double> { return 0.0; },
                          [](const auto&) -> std::optional<double> { return std::nullopt; },
                      },
                      v.Raw());
}

// A text read as a number for arithmetic and comparison with numbers (13 when it is not one).
double TextAsNumber(const std::string& text, const char* source) {
    // A text that parses as a number is never read as a date here; CDate tries the two in the
    // other order.
    if (const auto number = win::ParseNumberText(text)) return *number;
    if (const auto date = win::ParseDateText(text, CurrentYear())) return *date;
    win::Raise(win::err::TypeMismatch, source);
}

double ArithmeticOperand(const Value& v, const char* source) {
    if (const auto number = NumberOf(v)) return *number;
    // NumberOf fails only for text and Null, and every caller has already returned or raised on
    // Null, so the text alternative holds here.
    return TextAsNumber(std::get<std::string>(v.Raw()), source);
}

void RejectNull(const Value& v, const char* source) {
    if (v.IsNull()) win::Raise(win::err::InvalidUseOfNull, source);
}

}  // namespace

bool Value::IsNumber() const {
    return std::holds_alternative<bool>(v_) || std::holds_alternative<std::int32_t>(v_) ||
           std::holds_alternative<double>(v_) || std::holds_alternative<CurrencyValue>(v_);
}

Value Concat(const Value& a, const Value& b) {
    // The result is Null only when both sides are; a single Null counts as empty text, so Null &
    // "a" gives "a".
    if (a.IsNull() && b.IsNull()) return Value::Null();
    auto text = [](const Value& v) { return v.IsNull() ? std::string() : CStr(v); };
    return Value(text(a) + text(b));
}

Value Add(const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return Value::Null();
    // Two texts join rather than add: "1" + "2" gives "12".
    if (a.IsString() && b.IsString()) {
        return Value(std::get<std::string>(a.Raw()) + std::get<std::string>(b.Raw()));
    }
    // Empty next to a text returns the text unchanged: Empty + "5" gives "5", not 5.
    if (a.IsEmpty() && b.IsString()) return b;
    if (b.IsEmpty() && a.IsString()) return a;
    // Mixed kinds add as numbers: "2" + 3 gives 5 as a double, because a text is not int32.
    const double sum = ArithmeticOperand(a, "+") + ArithmeticOperand(b, "+");
    if (a.IsDate() || b.IsDate()) return Value::Date(sum);
    // The sum stays int32 only when it fits: 2147483647 + 1 gives the double 2147483648.
    if (std::holds_alternative<std::int32_t>(a.Raw()) && std::holds_alternative<std::int32_t>(b.Raw()) &&
        sum >= -2147483648.0 && sum <= 2147483647.0) {
        return Value(static_cast<std::int32_t>(sum));
    }
    return Value(sum);
}

Value Subtract(const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return Value::Null();
    const double difference = ArithmeticOperand(a, "-") - ArithmeticOperand(b, "-");
    // A date minus a number stays a date; a date minus a date, or a number minus a date, gives a
    // plain number.
    if (a.IsDate() && !b.IsDate()) return Value::Date(difference);
    return Value(difference);
}

std::optional<int> Compare(const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return std::nullopt;
    // Empty next to a text compares as "" by byte order; otherwise both sides compare as numbers,
    // so "10" against 9 gives 1, and a text that is not a number raises a type mismatch.
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const bool aText = a.IsString() || (a.IsEmpty() && b.IsString());
    const bool bText = b.IsString() || (b.IsEmpty() && a.IsString());
    if (aText && bText) return sign(CStr(a), CStr(b));
    return sign(ArithmeticOperand(a, "Compare"), ArithmeticOperand(b, "Compare"));
}

std::optional<bool> Equal(const Value& a, const Value& b) {
    const auto order = Compare(a, b);
    // Either side Null makes equality unknown rather than false.
    if (!order) return std::nullopt;
    return *order == 0;
}

std::string CStr(const Value& v) {
    // Null raises before the visit, so the NullValue branch only completes the visitor; True
    // becomes "Verdadeiro".
    RejectNull(v, "CStr");
    return std::visit(Overloaded{
                          [](EmptyValue) { return std::string(); },
                          [](bool b) { return std::string(b ? "Verdadeiro" : "Falso"); },
                          [](std::int32_t i) { return std::to_string(i); },
                          [](double d) { return win::NumberText(d); },
                          [](CurrencyValue c) { return win::NumberText(win::CurrencyUnitsToDouble(c.units)); },
                          [](DateValue d) { return win::DateText(d.serial); },
                          [](const std::string& s) { return s; },
                          [](NullValue) { return std::string(); },
                      },
                      v.Raw());
}

double CDbl(const Value& v) {
    RejectNull(v, "CDbl");
    if (const auto number = NumberOf(v)) return *number;
    return TextAsNumber(std::get<std::string>(v.Raw()), "CDbl");
}

// Both go through CDbl, so text, Empty and Null behave as they do there.
std::int32_t CLng(const Value& v) { return win::CLng(CDbl(v)); }
std::int16_t CInt(const Value& v) { return win::CInt(CDbl(v)); }

double CDate(const Value& v) {
    RejectNull(v, "CDate");
    // A text is read as a date before a number; only non-text values are range-checked against the
    // date bounds, raising Overflow outside them.
    if (v.IsString()) {
        const auto& text = std::get<std::string>(v.Raw());
        if (const auto date = win::ParseDateText(text, CurrentYear())) return *date;
        if (const auto number = win::ParseNumberText(text)) return *number;
        win::Raise(win::err::TypeMismatch, "CDate");
    }
    const double serial = CDbl(v);
    if (serial < win::kMinOleDate || serial > win::kMaxOleDate) win::Raise(win::err::Overflow, "CDate");
    return serial;
}

bool CBool(const Value& v) {
    RejectNull(v, "CBool");
    if (v.IsString()) {
        const auto& text = std::get<std::string>(v.Raw());
        // Both word sets are accepted; any other text goes through CDbl, so "2" is true and "abc"
        // raises a type mismatch.
        if (text == "Verdadeiro" || text == "True") return true;
        if (text == "Falso" || text == "False") return false;
    }
    return CDbl(v) != 0;
}

double Val(const Value& v) {
    RejectNull(v, "Val");
    if (v.IsString()) return win::Val(std::get<std::string>(v.Raw()));
    // A non-text value is first turned into its CStr text, so True is read from "Verdadeiro".
    return win::Val(CStr(v));
}

std::string Str(const Value& v) {
    RejectNull(v, "Str");
    if (v.IsString()) return std::get<std::string>(v.Raw());
    if (v.IsDate()) return CStr(v);
    // Empty reaches here and is formatted as 0.
    return win::StrText(*NumberOf(v));
}

bool IsDate(const Value& v) {
    if (v.IsDate()) return true;
    return v.IsString() && win::ParseDateText(std::get<std::string>(v.Raw()), CurrentYear()).has_value();
}

bool IsNumeric(const Value& v) {
    // Empty counts as numeric, as it converts to 0.
    if (v.IsNumber() || v.IsEmpty()) return true;
    return v.IsString() && win::IsNumericText(std::get<std::string>(v.Raw()));
}

std::string Format(const Value& v, const std::string& pattern) {
    // Null and Empty both give empty text, whatever the pattern.
    if (v.IsNull() || v.IsEmpty()) return {};
    if (v.IsDate()) return win::FormatDate(std::get<DateValue>(v.Raw()).serial, pattern);
    if (v.IsString()) return win::FormatText(std::get<std::string>(v.Raw()), pattern, CurrentYear());
    // A bool with a pattern is formatted as its number, -1 or 0.
    if (std::holds_alternative<bool>(v.Raw()) && pattern.empty()) return CStr(v);
    return win::FormatNumber(*NumberOf(v), pattern);
}

}  // namespace forms
