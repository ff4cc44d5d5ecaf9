// The time field's value rules (pattern, keys, texts, undo), the Value sequence, its reset from
// the defaults store, its persistence and its binding.
#include "zmtext/controls/time_ctrl.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/ctl/services.h"
#include "platform/win/cp1252.h"
#include "zmtext/module/app.h"
#include "zmtext/module/classes.h"
#include "zmtext/module/defaults_store.h"
#include "zmtext/module/strings.h"
#include "zmtext/values/date_values.h"

namespace zmtext {
namespace {


// String ids of the defaults keys the time control reads beside the common ones.
enum TimeDefaultsKey : int {
    kKeyFillChar = 134, kKeyMaxValue = 157, kKeyMinValue = 158, kKeyFmtSeparator = 187,
    kKeyFmtHours = 211, kKeyFmtSeconds = 212, kKeyFmtLeadingZero = 213, kKeyFmtAM = 217,
    kKeyFmtPM = 218, kKeyBoundDateMode = 255, kKeyBoundDate = 256,
};

// Reads a little-endian 16-bit word from two bytes, so the bytes 0x46, 0x00 give 70; the caller
// must make sure that at + 1 lies inside the block.
std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// A zero-terminated text of at most `size` bytes.
std::string TextAt(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t size) {
    std::string text;
    // Copying stops at the first zero byte or after size bytes, whichever comes first, so a
    // six-byte slot that is full has no terminator and gives six characters.
    for (std::size_t i = at; i < at + size && b[i] != 0; ++i) text += static_cast<char>(b[i]);
    return text;
}
std::int32_t TimeOrEmpty(std::int64_t seconds) {
    // Any number outside kTimeEmpty..kTimeMaximum (-1..86399) becomes the empty time rather than
    // being rejected, so 90000 turns into -1 while 0 stays midnight.
    return seconds >= kTimeEmpty && seconds <= kTimeMaximum ? static_cast<std::int32_t>(seconds) : kTimeEmpty;
}

}  // namespace

CZMTimeCtrl::CZMTimeCtrl()
    : CZMDateTimeField(TimeClassInfo(),
                    ZMEditControlIds{.change = kTimeChange, .endOfLine = kTimeEndOfLine,
                                     .invalidKey = kTimeInvalidKey, .invalid = kTimeInvalid,
                                     .outOfRange = kTimeOutOfRange, .rawData = kTimeRawData,
                                     .value = kTimeValue, .toolTip = kTimeToolTip, .fontName = kTimeFontName,
                                     .fontBold = kTimeFontBold, .fontItalic = kTimeFontItalic,
                                     .fontSize = kTimeFontSize, .fontUnderline = kTimeFontUnderline,
                                     .fontStrikeThru = kTimeFontStrikeThru}, kTimeDataSource) {
    // DataProperty 2 makes the binding exchange the Value, because NotifyBoundProperty reports
    // ids_.value and GetValueKind casts 2 for it.
    SetFieldKind(ZMControlKind::Time);
    FillChar = '_';
    DataProperty = 2;
    // The texts are built only after FillChar is set, so the pattern starts out with '_' as its
    // fill.
    RebuildTexts();
    if (const auto size = ZMDefaultSize(ZMControlKind::Time)) SetInitialSize(*size);
    // Cleared last, since building the texts can set the binding's changed flag and a new control
    // must not start out as changed.
    ADBHelper::SetDataChanged(false);
}

ctl::ControlClassInfo CZMTimeCtrl::TimeClassInfo() {
    return ZMEditFieldClassInfo(ZMControlKind::Time, {"CZMTimePropPage", "CZMTimeValPropPage", "CZMTextPropPage"});
}

// --- Format and texts ----------------------------------------------------------------------------

ZMTimeFormat CZMTimeCtrl::Format() const {
    // The six format properties are resolved again on every call, so a change to any of them shows
    // in the next text or check without anything being cached.
    return ZMResolveTimeFormat({FmtSeparator, FmtHours, FmtSeconds, FmtLeadingZero, FmtAM, FmtPM});
}

std::string CZMTimeCtrl::DisplayText() {
    // A value that is not a time of day is overwritten here, so asking for the text also changes
    // the value.
    if (!ZMIsValidTime(value_)) value_ = kTimeEmpty;
    return ZMFormatTimeText(value_, Format());
}

bool CZMTimeCtrl::IsValidKey() {
    const int length = PatternBuffer.Length();
    const int pos = GetSelStart();
    // A 10-character pattern with the caret at 9, or a 7-character one with the caret at 6, is at
    // the a/p letter, which takes only a, A, p or P; in "__:__:__-_" the caret at 9 accepts 'p'
    // and refuses '5'.
    if ((length == 10 && pos == 9) || (length == 7 && pos == 6))
        return TypedChar == 'a' || TypedChar == 'A' || TypedChar == 'p' || TypedChar == 'P';
    // Every other position takes a digit, and a space only at the very start.
    return (TypedChar >= '0' && TypedChar <= '9') || (TypedChar == ' ' && pos == 0);
}

// The typed parts decide: 10:75 has the number of 11:15 but is no time.
bool CZMTimeCtrl::IsValidValue() {
    // The number alone is not enough: the raw typed parts must also check out under the current
    // format and fill character.
    return value_ != kTimeEmpty && ZMIsValidTime(value_) && ZMIsValidTimeRaw(RawData, Format(), FillChar);
}

// --- Properties ----------------------------------------------------------------------------------

bool CZMTimeCtrl::PutValue(std::int32_t value) {
    // A number out of range changes nothing and reports false; the same value reports true without
    // going through TakeSetValue.
    if (value < kTimeEmpty || value > kTimeMaximum) return false;
    if (value == value_) return true;
    TakeSetValue(value);
    return true;
}

// --- Old format ------------------------------------------------------------------------------------

void CZMTimeCtrl::ImportOldProperties(const com::Blob& block) {
    const auto& b = block.bytes;
    // Blocks shorter than 0x46 bytes, or with a word other than 70 at offset 4, are ignored; the
    // farthest byte read, at 0x45, is covered by that size check.
    if (b.size() < 0x46 || Word(b, 4) != 70) return;
    const unsigned flags = Word(b, 0x20);
    // When bit 0x8000 is set, FmtHours and FmtLeadingZero are both 0; otherwise bits 2 and 4 pick
    // 2 or 1, so flags 0x0006 give 2 for both and FmtSeconds 0.
    if (flags & 0x8000u) {
        FmtHours = FmtLeadingZero = 0;
    } else {
        FmtHours = static_cast<std::int16_t>((flags & 2u) ? 2 : 1);
        FmtLeadingZero = static_cast<std::int16_t>((flags & 4u) ? 2 : 1);
    }
    FmtSeconds = static_cast<std::int16_t>(flags & 1u);
    FmtSeparator = static_cast<char>(b[0x22]);
    // Each stored time is three words at consecutive offsets, composed into seconds; a result
    // outside the range becomes the empty time.
    auto time = [&](std::size_t at) {
        return TimeOrEmpty(ZMComposeTime(Word(b, at), Word(b, at + 2), Word(b, at + 4)));
    };
    MinValue = time(0x24);
    MaxValue = time(0x2A);
    FmtAM = TextAt(b, 0x30, 6);
    FmtPM = TextAt(b, 0x36, 6);
    value_ = time(0x40);
}

// --- Reset and persistence -----------------------------------------------------------------------

void CZMTimeCtrl::OnResetState() {
    // The control base's and the engine's defaults come first, so the time-specific values below
    // override them.
    ResetFieldState();
    const CZMDefaultsStore* store = ZMDefaults();
    // Without a defaults store every key takes its built-in fallback.
    auto number = [&](int key, int fallback) { return store ? store->GetInt(kKindTime, key, fallback) : fallback; };
    auto text = [&](int key, const char* fallback) {
        std::string value = fallback;
        if (store) store->GetCString(kKindTime, key, &value, fallback);
        return value;
    };
    // Stored numbers are clamped into each property's range, so a store holding 5 for FmtHours
    // still yields 2.
    FmtHours = static_cast<std::int16_t>(std::clamp(number(kKeyFmtHours, 0), 0, 2));
    FmtSeconds = static_cast<std::int16_t>(std::clamp(number(kKeyFmtSeconds, 0), 0, 1));
    FmtLeadingZero = static_cast<std::int16_t>(std::clamp(number(kKeyFmtLeadingZero, 0), 0, 2));
    MinValue = TimeOrEmpty(store ? store->GetLong(kKindTime, kKeyMinValue, kTimeEmpty) : kTimeEmpty);
    MaxValue = TimeOrEmpty(store ? store->GetLong(kKindTime, kKeyMaxValue, kTimeMaximum) : kTimeMaximum);
    BoundDateMode = static_cast<std::int16_t>(std::clamp(number(kKeyBoundDateMode, 0), 0, 1));
    const double boundDate = store ? store->GetDouble(kKindTime, kKeyBoundDate, 0.0) : 0.0;
    // A non-finite date becomes 0; any other is clamped to -657434..2958465, the same range the
    // BoundDate property accepts.
    BoundDate = std::isfinite(boundDate) ? std::clamp(boundDate, -657434.0, 2958465.0) : 0.0;
    FmtAM = text(kKeyFmtAM, "AM");
    FmtPM = text(kKeyFmtPM, "PM");
    FillChar = DefaultChar(store, kKindTime, kKeyFillChar, "_");
    FmtSeparator = DefaultChar(store, kKindTime, kKeyFmtSeparator, ":");
    KeepFillAndSeparatorValid(':');
    BorderStyle = 1;
    ApplyBorderLayout();
    // The reset value is 0, which is a real time (midnight), not the empty -1.
    value_ = undo_ = 0;
    ToolTip.clear();
    RebuildTexts();
    // Cleared after the texts are rebuilt, for the same reason as in the constructor.
    ADBHelper::SetDataChanged(false);
}

void CZMTimeCtrl::DoPropExchange(com::PropExchange& px) {
    ExchangeFieldProps(px);
    ExchangeFillAndSeparator(px, 58);
    // Sets in the old format carry none of the time format, value or limit properties; ToolTip,
    // DataField and the bound date are exchanged either way.
    if (!px.IsOldFormat()) {
        com::PX_Short(px, "FmtHours", FmtHours, std::int16_t{0});
        com::PX_Short(px, "FmtSeconds", FmtSeconds, std::int16_t{0});
        com::PX_Short(px, "FmtLeadingZero", FmtLeadingZero, std::int16_t{0});
        com::PX_Long(px, "Value", value_, std::int32_t{0});
        com::PX_Long(px, "Undo", undo_, std::int32_t{0});
        com::PX_Long(px, "MinValue", MinValue, kTimeEmpty);
        com::PX_Long(px, "MaxValue", MaxValue, kTimeMaximum);
        com::PX_String(px, "FmtAM", FmtAM, std::string("AM"));
        com::PX_String(px, "FmtPM", FmtPM, std::string("PM"));
    }
    com::PX_String(px, "ToolTip", ToolTip, std::string());
    com::PX_String(px, "DataField", DataField, std::string());
    com::PX_Short(px, "BoundDateMode", BoundDateMode, std::int16_t{0});
    com::PX_Double(px, "BoundDate", BoundDate, 0.0);
    // Loaded values bypass the property setters, so each is clamped or emptied here, and
    // FinishLoading runs only once every value is in range.
    if (px.IsLoading()) {
        // A damaged set must not leave the field outside its ranges.
        FmtHours = std::clamp<std::int16_t>(FmtHours, 0, 2);
        FmtSeconds = std::clamp<std::int16_t>(FmtSeconds, 0, 1);
        FmtLeadingZero = std::clamp<std::int16_t>(FmtLeadingZero, 0, 2);
        BoundDateMode = std::clamp<std::int16_t>(BoundDateMode, 0, 1);
        value_ = TimeOrEmpty(value_);
        undo_ = TimeOrEmpty(undo_);
        MinValue = TimeOrEmpty(MinValue);
        MaxValue = TimeOrEmpty(MaxValue);
        if (!std::isfinite(BoundDate)) BoundDate = 0;
        FinishLoading(':');
    }
}

// --- Binding ---------------------------------------------------------------------------------------

// The empty time writes the bound date alone.
com::Variant CZMTimeCtrl::GetBoundValue(std::int32_t columnType) {
    // A valid time is joined with the BoundDate day into one date number; VT_R4 narrows it to
    // float, and any other column type gets the bare seconds, including -1 for the empty time.
    const double withDate = ZMIsValidTime(value_) ? ZMComposeOleDate(BoundDate, value_) : BoundDate;
    switch (columnType) {
    case com::VT_R4: return com::Variant::R4(static_cast<float>(withDate));
    case com::VT_R8: return com::Variant::R8(withDate);
    case com::VT_DATE: return com::Variant::FromDate(com::Date{withDate});
    default: return com::Variant::I4(value_);
    }
}

void CZMTimeCtrl::SetBoundValue(const com::Variant& value) {
    std::int64_t seconds = kTimeEmpty;
    const com::Variant v = value.Deref();
    switch (v.BaseType()) {
    case com::VT_I2: case com::VT_I4: case com::VT_I1: case com::VT_UI1: case com::VT_UI2:
    // Integer types are taken as seconds directly.
    case com::VT_UI4: case com::VT_INT: case com::VT_UINT: seconds = v.AsInteger(); break;
    case com::VT_R4: case com::VT_R8: case com::VT_DATE: {
        const double x = v.BaseType() == com::VT_R4 ? v.AsR4() : v.BaseType() == com::VT_R8 ? v.AsR8() : v.AsDate().days;
        // A date number is split into day and seconds; in BoundDateMode 0 the day is kept in
        // BoundDate, so a later GetBoundValue writes back the same day; if the split fails, the
        // value stays empty.
        if (const auto parts = ZMSplitOleDate(x)) {
            seconds = parts->seconds;
            if (BoundDateMode == 0) BoundDate = parts->day;
        }
        break;
    }
    case com::VT_BSTR: case com::VT_CY: case com::VT_I8: case com::VT_UI8: {
        com::Variant n;
        // Text, currency and 64-bit values go through a conversion to I4; a failed conversion,
        // like any other type, leaves the empty time.
        if (com::Succeeded(com::ChangeType(n, v, com::VT_I4))) seconds = n.AsI4();
        break;
    }
    default: break;
    }
    // An out-of-range number becomes the empty time here, so PutValue never refuses a bound value.
    PutValue(TimeOrEmpty(seconds));
}

}  // namespace zmtext
