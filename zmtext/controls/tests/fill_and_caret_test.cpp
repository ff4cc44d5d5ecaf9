// What no choice of properties may do to a field: a fill character equal to a literal of the
// pattern never makes that literal take data, and after any property set the caret and the
// selection stand inside the text, so that the next edit starts from a place that exists.
#include "zmtext/controls/tests/field_test_support.h"
#include "zmtext/controls/text_ctrl.h"
#include "zmtext/controls/time_ctrl.h"

namespace zmtext::testing {
namespace {

using com::Variant;

class FillAndCaret : public FieldHostTest {
protected:
    static std::string Cp(com::IDispatch* c, std::string_view name) { return win::Utf8ToCp1252(Get(c, name)); }
    // What the focused field shows now (reading SelText rebuilds it).
    static std::string Showing(CZMEditEngine& e) {
        Get(dynamic_cast<com::IDispatch*>(&e), "SelText");
        return std::string(e.GetDisplay());
    }
};

// --- The fill character and the literals --------------------------------------------------------

TEST_F(FillAndCaret, AFillCharEqualToALiteralLeavesTheLiteralInPlace) {
    const struct {
        const char* mask;
        const char* fill;
        const char* typed;
        const char* raw;    // RawData after typing
        const char* text;   // Text, and what the focused field shows
    } rows[] = {
        {"#####-###", "-", "123456789", "12345678", "12345-678"},
        {"#####-###", "-", "12", "12", "12-------"},
        {"1##", "1", "567", "56", "156"},
        {"1##", "1", "5", "5", "151"},
        {"(##) ####-####", "(", "123456789012", "1234567890", "(12) 3456-7890"},
        {"##_##", "_", "12345", "1234", "12_34"},
        {"\\_##", "_", "123", "12", "_12"},
        {"##-##", "#", "1", "1", "1#-##"},
    };
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.mask) + " with " + r.fill + ", typed " + r.typed);
        auto c = AddField<CZMTextCtrl>("F" + std::to_string(row), row);
        Put(*c, "RawData", S(""));
        Put(*c, "Mask", S(r.mask));
        Put(*c, "FillChar", S(r.fill));
        Focus(row);
        Type(row, r.typed);
        EXPECT_EQ(Cp(c.Get(), "RawData"), r.raw);
        EXPECT_EQ(Cp(c.Get(), "Text"), r.text);
        EXPECT_EQ(Showing(*c), r.text);
        ++row;
    }
}

TEST_F(FillAndCaret, DeletingBesideALiteralEqualToTheFillCharKeepsTheGroups) {
    Show();
    auto c = AddField<CZMTextCtrl>("F");
    Put(*c, "RawData", S(""));
    Put(*c, "FillChar", S("-"));
    Put(*c, "Mask", S("###-###"));
    Focus(0);
    Type(0, "123456");
    for (int i = 0; i < 4; ++i) Key(0, Qt::Key_Backspace);
    EXPECT_EQ(Cp(c.Get(), "RawData"), "12");
    EXPECT_EQ(Showing(*c), "12-----");
    Type(0, "9");
    EXPECT_EQ(Showing(*c), "129----");
    EXPECT_EQ(c->GetCurPos(), 4) << "the caret skips the literal after the group";
}

// The time's pattern has a literal "-" before its AM/PM place, which FillChar "-" must leave a
// literal as FillChar "_" does.
TEST_F(FillAndCaret, ATimeWithFillCharDashTakesItsAmPmWhereTheUnderscoreDoes) {
    const struct {
        const char* fill;
        const char* typed;
        const char* text;
        const char* shown;   // while focused
    } rows[] = {
        {"_", "123456p", "12:34:56 PM", "12:34:56-p"},
        {"-", "123456p", "12:34:56 PM", "12:34:56-p"},
        {"-", "093000a", " 9:30:00 AM", "09:30:00-a"},
    };
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.fill) + " " + r.typed);
        auto c = AddField<CZMTimeCtrl>("F" + std::to_string(row), row);
        Put(*c, "FillChar", S(r.fill));
        Put(*c, "Value", Variant::I4(-1));
        Focus(row);
        Type(row, r.typed);
        EXPECT_EQ(Get(c.Get(), "Text"), r.text);
        EXPECT_EQ(Showing(*c), r.shown);
        EXPECT_EQ(c->GetCurPos(), static_cast<int>(std::string_view(r.shown).size()));
        ++row;
    }
}

}  // namespace
}  // namespace zmtext::testing
