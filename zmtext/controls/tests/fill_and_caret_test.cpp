// What no choice of properties may do to a field: a fill character equal to a literal of the
// pattern never makes that literal take data, and after any property set the caret and the
// selection stand inside the text, so that the next edit starts from a place that exists.
#include <filesystem>
#include <fstream>

#include "platform/ctl/services.h"
#include "platform/win/paths.h"
#include "platform/win/testing/temp_machine_root.h"
#include "zmtext/controls/date_ctrl.h"
#include "zmtext/controls/long_ctrl.h"
#include "zmtext/controls/tests/field_test_support.h"
#include "zmtext/controls/text_ctrl.h"
#include "zmtext/controls/time_ctrl.h"
#include "zmtext/module/app.h"
#include "zmtext/module/defaults_store.h"

namespace zmtext::testing {
namespace {

using com::Variant;

class FillAndCaret : public FieldHostTest {
protected:
    static std::string Cp(com::IDispatch* c, std::string_view name) { return win::Utf8ToCp1252(Get(c, name)); }
    static long Number(com::IDispatch* c, std::string_view name) { return std::stol(Get(c, name)); }
    // What the focused field shows now (reading SelText rebuilds it).
    static std::string Showing(CZMEditEngine& e) {
        Get(dynamic_cast<com::IDispatch*>(&e), "SelText");
        return std::string(e.GetDisplay());
    }

    // A text field in row `row` with no data, `mask` and `fill`, given the focus.
    com::ComPtr<CZMTextCtrl> FocusedMaskedField(int row, const char* mask, const char* fill) {
        auto c = AddField<CZMTextCtrl>("F" + std::to_string(row), row);
        Put(*c, "RawData", S(""));
        Put(*c, "Mask", S(mask));
        Put(*c, "FillChar", S(fill));
        Focus(row);
        return c;
    }

    ctl::ScriptedClipboard clipboard_;
    ctl::ScopedClipboard use_{&clipboard_};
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
        auto c = FocusedMaskedField(row, r.mask, r.fill);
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

// A clashing fill character that comes with a saved property set or with the defaults of a new
// field needs no other value: the field edits as with "_".
TEST_F(FillAndCaret, AClashingFillCharFromASavedSetOrTheDefaultsEditsAsTheUnderscoreDoes) {
    win::testing::TempMachineRoot root;
    CZMTextApp app;
    ASSERT_TRUE(app.InitInstance());
    CZMDefaultsStore& store = *ZMDefaults();
    const struct {
        const char* name;
        bool fromDefaults;   // else from a saved set
        const char* mask;
        const char* fill;
    } rows[] = {
        {"saved, dash", false, "#####-###", "-"},
        {"saved, one", false, "1##", "1"},
        {"defaults, parenthesis", true, "(##) ####-####", "("},
        {"defaults, one", true, "1##", "1"},
    };
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string name = "F" + std::to_string(row);
        com::ComPtr<CZMTextCtrl> c;
        if (r.fromDefaults) {
            ASSERT_TRUE(store.WriteString(0, 130, r.mask));
            ASSERT_TRUE(store.WriteString(0, 134, r.fill));
            c = AddField<CZMTextCtrl>(name, row);
            ASSERT_TRUE(store.DeleteSection(0));
        } else {
            auto original = AddField<CZMTextCtrl>(name + "Saved", row);
            ++row;
            Put(*original, "Mask", S(r.mask));
            Put(*original, "FillChar", S(r.fill));
            com::PropertyBag bag;
            ASSERT_EQ(original->SaveProperties(&bag, true), com::S_OK);
            c = AddField<CZMTextCtrl>(name, row, &bag);
        }
        EXPECT_EQ(Get(c.Get(), "FillChar"), r.fill);
        Put(*c, "RawData", S(""));
        Focus(row);
        Type(row, "1234567890123");
        // Each placeholder took one digit, and no literal did.
        std::string expected;
        int digit = 1;
        for (std::size_t i = 0; i < std::string_view(r.mask).size(); ++i)
            expected += r.mask[i] == '#' ? static_cast<char>('0' + digit++ % 10) : r.mask[i];
        EXPECT_EQ(Cp(c.Get(), "Text"), expected);
        EXPECT_EQ(Showing(*c), expected);
        ++row;
    }
}

// A pasted text read against the mask: a character at the place of a literal equal to it is that
// literal's copy, whatever the fill character, even where the placeholder after it would take it
// (a "#" takes "-", "." and " "); a literal the text leaves out is passed over, as typing does.
TEST_F(FillAndCaret, APastedLiteralAtItsPlaceIsMatchedNotTakenAsData) {
    const struct {
        const char* mask;
        const char* fill;
        const char* pasted;
        const char* raw;
        const char* text;
    } rows[] = {
        {"#####-###", "-", "12345-678", "12345678", "12345-678"},
        {"#####-###", "_", "12345-678", "12345678", "12345-678"},
        {"#####-###", "_", "12345678", "12345678", "12345-678"},
        {"(##) ####-####", "_", "(11) 2345-6789", "1123456789", "(11) 2345-6789"},
        {"(##) ####-####", " ", "11 2345-6789", "1123456789", "(11) 2345-6789"},
        {"##.###.###", "_", "12.345.678", "12345678", "12.345.678"},
        {"#-#", "_", "--5", "-5", "--5"},
    };
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.pasted) + " into " + r.mask + " with " + r.fill);
        auto c = FocusedMaskedField(row, r.mask, r.fill);
        clipboard_.content = QString(r.pasted);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
        QApplication::sendEvent(Widget(row), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, "\x16");
        QApplication::sendEvent(Widget(row), &release);
        EXPECT_EQ(Cp(c.Get(), "RawData"), r.raw);
        EXPECT_EQ(Cp(c.Get(), "Text"), r.text);
        ++row;
    }
}

// A digit as the fill character reads as typed data (with "0", typing 10102010 gave 1/1/2002) and
// a digit or the fill character as the separator as a literal, so their setters refuse them. The
// defaults of a new field (a real VX4WIN.INI) and a saved property set (a real stream) are held to
// the same rules: a refused fill character is "_", a refused separator the field's own.
TEST_F(FillAndCaret, AFillCharOrSeparatorTheSetterRefusesComesNeitherFromTheDefaultsNorASavedSet) {
    win::testing::TempMachineRoot root;
    CZMTextApp app;
    ASSERT_TRUE(app.InitInstance());
    const struct {
        const char* name;
        bool date;
        bool fromDefaults;   // else from a saved set
        char fill, separator;
        const char* typed;
        const char* text;
        const char* fillAfter;
        const char* separatorAfter;
    } rows[] = {
        {"date, defaults, fill 0", true, true, '0', '/', "10102010", "10/10/2010", "_", "/"},
        {"date, saved, fill 0", true, false, '0', '/', "10102010", "10/10/2010", "_", "/"},
        {"date, saved, fill 1", true, false, '1', '/', "10102010", "10/10/2010", "_", "/"},
        {"date, defaults, fill the separator", true, true, '/', '/', "10102010", "10/10/2010", "_", "/"},
        {"date, defaults, separator 1", true, true, '_', '1', "10102010", "10-10-2010", "_", "-"},
        {"date, saved, separator 0", true, false, '_', '0', "10102010", "10-10-2010", "_", "-"},
        {"time, defaults, fill 0", false, true, '0', ':', "103000a", "10:30:00 AM", "_", ":"},
        {"time, saved, fill 0", false, false, '0', ':', "103000a", "10:30:00 AM", "_", ":"},
        {"time, saved, separator 5", false, false, '_', '5', "103000a", "10:30:00 AM", "_", ":"},
    };
    const std::filesystem::path file = win::HostPath(win::WindowsFolder()) / "VX4WIN.INI";
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string name = "F" + std::to_string(row);
        const std::string section = r.date ? "[ZMDate Settings]\r\nFmtControl=2\r\nFmtDay=2\r\nFmtMonth=2\r\nFmtYear=2\r\n"
                                           : "[ZMTime Settings]\r\n";
        com::ComPtr<com::IDispatch> c;
        if (r.fromDefaults) {
            std::ofstream(file, std::ios::binary) << section << "FillChar=" << r.fill << "\r\nFmtSeparator=" << r.separator
                                                  << "\r\n";
            if (r.date) c = com::ComPtr<com::IDispatch>(AddField<CZMDateCtrl>(name, row).Get());
            else c = com::ComPtr<com::IDispatch>(AddField<CZMTimeCtrl>(name, row).Get());
            std::filesystem::remove(file);
        } else {
            com::PropertyBag bag;
            if (r.date) {
                auto original = AddField<CZMDateCtrl>(name + "Saved", row++);
                for (const char* format : {"FmtControl", "FmtDay", "FmtMonth", "FmtYear"})
                    Put(*original, format, Variant::I2(2));
                Put(*original, "FmtSeparator", S("/"));
                ASSERT_EQ(original->SaveProperties(&bag, true), com::S_OK);
            } else {
                auto original = AddField<CZMTimeCtrl>(name + "Saved", row++);
                ASSERT_EQ(original->SaveProperties(&bag, true), com::S_OK);
            }
            bag.Write("FillChar", std::int16_t{static_cast<unsigned char>(r.fill)});
            bag.Write("FmtSeparator", std::int16_t{static_cast<unsigned char>(r.separator)});
            com::PropertyBag loaded;
            ASSERT_EQ(com::LoadFromStream(com::SaveToStream(bag), &loaded), com::S_OK);
            if (r.date) c = com::ComPtr<com::IDispatch>(AddField<CZMDateCtrl>(name, row, &loaded).Get());
            else c = com::ComPtr<com::IDispatch>(AddField<CZMTimeCtrl>(name, row, &loaded).Get());
        }
        EXPECT_EQ(Get(c.Get(), "FillChar"), r.fillAfter);
        EXPECT_EQ(Get(c.Get(), "FmtSeparator"), r.separatorAfter);
        if (r.date) Put(c.Get(), "RawData", S(""));
        else Put(c.Get(), "Value", Variant::I4(-1));
        Focus(row);
        Type(row, r.typed);
        EXPECT_EQ(Get(c.Get(), "Text"), r.text);
        ++row;
    }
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

// --- The caret after a property set ---------------------------------------------------------------

TEST_F(FillAndCaret, APropertySetLeavesTheCaretAndTheSelectionInsideTheText) {
    enum class Field { Text, Date, Long };
    const struct {
        const char* name;
        Field field;
        std::vector<std::pair<const char*, Variant>> before;   // set before the focus
        const char* typed;
        bool selectAll;                                          // then Shift+Home
        const char* property;
        Variant value;
    } rows[] = {
        {"a mask taken away", Field::Text, {{"Mask", S("(##) ###")}}, "12", false, "Mask", S("")},
        {"a shorter mask", Field::Text, {{"Mask", S("(##) ###-##")}}, "123456", false, "Mask", S("##")},
        {"a selection past a shorter mask", Field::Text, {{"Mask", S("(##) ###")}}, "12345", true, "Mask", S("#")},
        {"a lower limit", Field::Text, {{"MaxLength", Variant::I2(0)}}, "abcdef", false, "MaxLength", Variant::I2(3)},
        {"a two-digit year", Field::Date, {{"FmtControl", Variant::I2(1)}, {"FmtYear", Variant::I2(2)}}, "12251998",
         false, "FmtYear", Variant::I2(1)},
        {"fewer digits", Field::Long, {{"FmtIntDigits", Variant::I2(10)}}, "1234567", false, "FmtIntDigits",
         Variant::I2(3)},
    };
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        com::ComPtr<com::IDispatch> f;
        const std::string name = "F" + std::to_string(row);
        if (r.field == Field::Text) f = com::ComPtr<com::IDispatch>(AddField<CZMTextCtrl>(name, row).Get());
        else if (r.field == Field::Date) f = com::ComPtr<com::IDispatch>(AddField<CZMDateCtrl>(name, row).Get());
        else f = com::ComPtr<com::IDispatch>(AddField<CZMLongCtrl>(name, row).Get());
        Put(f.Get(), "RawData", S(""));
        for (const auto& [property, value] : r.before) Put(f.Get(), property, value);
        Focus(row);
        Type(row, r.typed);
        if (r.selectAll) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Home, Qt::ShiftModifier);
            QApplication::sendEvent(Widget(row), &press);
        }
        Put(f.Get(), r.property, r.value);
        auto* engine = dynamic_cast<CZMEditEngine*>(f.Get());
        ASSERT_NE(engine, nullptr);
        const int shown = static_cast<int>(Showing(*engine).size());
        EXPECT_LE(Number(f.Get(), "SelStart"), shown) << "shown: " << engine->GetDisplay();
        EXPECT_LE(Number(f.Get(), "SelStart") + Number(f.Get(), "SelLength"), shown);
        EXPECT_LE(engine->GetCurPos(), shown);
        // The next edit starts inside the text.
        Type(row, "1");
        EXPECT_LE(engine->GetCurPos(), static_cast<int>(Showing(*engine).size()));
        ++row;
    }
}

// Runs that once left the caret on a place the data does not reach: SelText after them extends
// the data from its end, never past it, and leaves the caret after what it put in.
TEST_F(FillAndCaret, SelTextAfterPropertySetsUnderTheFocusExtendsTheDataFromItsEnd) {
    const struct {
        const char* name;
        const char* mask;
        const char* fill;
        const char* newMask;   // nullptr: the mask stays
        const char* selText;
        const char* raw;
    } rows[] = {
        {"a literal head dropped", "((((##", "_", "", "12", "12"},
        {"a literal dropped", "(##)", "_", "", "12/25/1998", "12/25/1998"},
        {"a clashing fill", "1##", "1", nullptr, "12/25/1998", "12"},
        {"a clashing fill, then no mask", "1##", "1", "", "12/25/1998", "12/25/1998"},
    };
    Show();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto c = AddField<CZMTextCtrl>("F" + std::to_string(row), row);
        Put(*c, "RawData", S(""));
        Put(*c, "Mask", S(r.mask));
        Put(*c, "FillChar", S(r.fill));
        Focus(row);
        // A paste refused by a read-only field changes nothing.
        Put(*c, "ReadOnly", Variant::Bool(true));
        clipboard_.content = QString("99");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
        QApplication::sendEvent(Widget(row), &press);
        Put(*c, "ReadOnly", Variant::Bool(false));
        if (r.newMask) Put(*c, "Mask", S(r.newMask));
        Put(*c, "SelText", S(r.selText));
        EXPECT_EQ(Cp(c.Get(), "RawData"), r.raw);
        const std::string shown = Showing(*c);
        EXPECT_EQ(c->GetCurPos(), static_cast<int>(r.newMask && !*r.newMask ? strlen(r.raw) : shown.size()))
            << shown;
        ++row;
    }
}

}  // namespace
}  // namespace zmtext::testing
