// The date field's dispatch members, in the order that numbers them, its events, and its entry
// in the library's factory list.
#include <QWidget>

#include "zmtext/controls/date_ctrl.h"
#include "zmtext/module/classes.h"

namespace zmtext {

// Builders for the date field's own members, run over the shared date/time and edit-field
// builders; as the control's friend they reach its format fields, limits and DateType.
class ZMDateMembers : public ZMDateTimeMembers<CZMDateCtrl> {
public:
    using C = CZMDateCtrl;
    // A format property: rebuild both texts and redraw.
    static void Reformat(C& c) {
        // RebuildTexts formats the raw text before the display text, so the new format reaches
        // both before the redraw.
        c.RebuildTexts();
        c.InvalidateField();
    }
    // Reads a day number from a property value: a value that will not convert to a 32-bit integer
    // is refused with `id`, and so is a number outside the current DateType's limits.
    static std::int32_t NumberOf(const C& c, const Variant& v, int id) {
        Variant n;
        if (com::Failed(com::ChangeType(n, v, com::VT_I4))) Refuse(c, id);
        const std::int32_t number = n.AsI4();
        // The type's blank value passes although it lies outside the day-number range, so a limit
        // or Value can be set blank.
        if (number != ZMDateLimits(c.DateType).blank && !ZMIsDayNumberInRange(c.DateType, number)) Refuse(c, id);
        return number;
    }
    // The getter goes through the control's NumberOf, so it can read the blank or error value; the
    // setter stores the number as a triple of the current type, e.g. 2 under type 0 is 1 January
    // 1900.
    static void AddLimit(Table& t, const char* name, ZMDate C::*member, int id, com::DispId notify) {
        t.Property(name, com::VT_I4, {}, [member](C& c, Args) { return Variant::I4(c.NumberOf(c.*member)); },
                   [=](C& c, Args, const Variant& v) {
                       c.*member = ZMDayNumberToDate(c.DateType, NumberOf(c, v, id));
                       Changed(c, notify);
                   });
    }

    // The calls run in the DISPID enum's order, because the table numbers members as they are
    // added.
    static void AddFirstMembers(Table& t) {
        AddDataSource(t, kDateDataSource);
        C::AddFontName(t);
        C::AddFontBold(t);
        C::AddFontItalic(t);
        C::AddFontUnderline(t);
        AddFlag(t, "AutoScroll", &C::AutoScroll, 136, -391876, kDateAutoScroll);
        AddModified(t, -391835, kDateModified);
        AddSelection(t, kDateSelLength);
        AddFmtSeparator(t, kDateFmtSeparator);
        AddBorderEffect(t, -391874, kDateBorderEffect);
        AddDataPropertyToErrorBeep(t, kDateDataProperty);
        AddFillChar(t, kDateFillChar);
        AddFlag(t, "FocusSelect", &C::FocusSelect, 142, -391857, kDateFocusSelect);
        AddInsert(t, -391841, kDateInsert);
    }

    // Each format enumeration rebuilds both texts through Reformat; the second argument is the
    // highest value taken (FmtMonth 0..4).
    static void AddFormats(Table& t) {
        AddRawData(t, -1, kDateRawData);
        AddEnum(t, "FmtControl", &C::FmtControl, 3, 206, kDateFmtControl, Reformat);
        C::AddFontSize(t);
        AddJustificationToMouse(t, kDateJustification);
        AddEnum(t, "FmtDay", &C::FmtDay, 2, 200, kDateFmtDay, Reformat);
        AddEnum(t, "FmtMonth", &C::FmtMonth, 4, 201, kDateFmtMonth, Reformat);
        AddEnum(t, "FmtYear", &C::FmtYear, 2, 202, kDateFmtYear, Reformat);
        C::AddFontStrikeThru(t);
        AddHidden(t, 3);
    }

    // MaxValue precedes MinValue here to match their DISPIDs.
    static void AddValues(Table& t) {
        AddLimit(t, "MaxValue", &C::max_, 196, kDateMaxValue);
        AddLimit(t, "MinValue", &C::min_, 197, kDateMinValue);
        t.Property("Value", com::VT_I4, {},
                   [](C& c, Args) {
                       // With the focus, the typed raw text is read back into the triple first, so
                       // Value shows what is typed.
                       if (c.WindowHasFocus()) c.ParseText();
                       return Variant::I4(c.GetValue());
                   },
                   [](C& c, Args, const Variant& v) { c.PutValue(NumberOf(c, v, 198)); });
        t.Property("DateType", com::VT_VARIANT, {}, [](C& c, Args) { return Variant::I2(c.DateType); },
                   [](C& c, Args, const Variant& v) { c.PutDateType(static_cast<int>(IntOf(c, v, 0, 1, 241))); });
        C::AddToolTip(t);
        AddDataField(t, kDateDataField);
        AddDataChanged(t, kDateDataChanged);
        // BoundTimeMode takes 0 or 1 and needs no text rebuild.
        AddEnum(t, "BoundTimeMode", &C::BoundTimeMode, 1, 251, kDateBoundTimeMode, [](C&) {});
        t.Property("BoundTime", com::VT_I4, {}, [](C& c, Args) { return Variant::I4(c.GetBoundTimeSeconds()); },
                   [](C& c, Args, const Variant& v) {
                       // Seconds are kept as a fraction of a day: 43200 becomes 0.5.
                       c.BoundTime = static_cast<double>(IntOf(c, v, 0, 86399, 251)) / 86400.0;
                       c.ADBHelper::SetDataChanged(true);
                       Changed(c, kDateBoundTime);
                   });
    }
};

const com::DispatchMap& CZMDateCtrl::DispatchMembers() {
    // The table is built on the first call only; the order of the four builder calls fixes every
    // DISPID.
    static const com::DispatchTable<CZMDateCtrl> table = [] {
        com::DispatchTable<CZMDateCtrl> t("ZMTEXT.ZMDateCtrl.1");
        ZMDateMembers::AddFirstMembers(t);
        ZMDateMembers::AddFormats(t);
        ZMDateMembers::AddValues(t);
        ZMDateMembers::AddTextBorderAndStock(t);
        return t;
    }();
    return table.Map();
}

std::vector<com::FuncDesc> CZMDateCtrl::EventMembers() {
    // Each event name is paired with its id from ZMDateEventId.
    return ZMEditFieldEvents({{"Change", kDateChange}, {"EndOfLine", kDateEndOfLine},
                             {"InvalidKey", kDateInvalidKey}, {"Invalid", kDateInvalid},
                             {"OutOfRange", kDateOutOfRange}});
}

namespace {

// The registrar is built during static initialisation, which also builds the dispatch table
// through DispatchMembers.
const ZMClassRegistrar kDateRegistrar(ZMControlFactory{
    ZMControlKind::Date,
    com::CreatorOf<CZMDateCtrl>(),
    ZMDescribeMembers(CZMDateCtrl::DispatchMembers()), CZMDateCtrl::EventMembers()});

}  // namespace
}  // namespace zmtext
