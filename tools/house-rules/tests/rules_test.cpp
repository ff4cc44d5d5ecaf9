/*
 * Tests the house-rule checker through house::CheckFile and house::CodeOnly. The main test is a
 * table: each row gives a path, a file's text and the lines expected to break a rule, and
 * LinesBreaking reduces the checker's result to those line numbers. Separate tests pin down the
 * line-count limit (house::kMostLines) and which files it exempts. A last test checks that
 * CodeOnly blanks comments and literals while keeping the text's length and line breaks, so the
 * checker's line numbers still match the file.
 */
#include "tools/house-rules/rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// The breaches of one file, as "line: rule-start" pairs, to compare with a row's expectation.
std::vector<int> LinesBreaking(const std::string& path, const std::string& text) {
    // Only each breach's line is kept, in the order CheckFile returns them, so a row's expectation
    // checks both how many breaches there are and their order.
    std::vector<int> lines;
    for (const auto& breach : house::CheckFile({path}, text)) lines.push_back(breach.line);
    return lines;
}

// One case of the table: a label for the failure trace, the file's path (which decides the rules
// that apply), its text and the lines expected.
struct Row {
    const char* what;
    std::string path;
    std::string text;
    std::vector<int> lines;   // the lines named, in the order the checks report them
};

// Converts byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// std::tolower as negative values, which it does not accept.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The sub-phrase that names a numbered section is assembled so that this file does not break the
// rule it tests.
const std::string kSection = std::string("Par") + "t 4.102";
// Split for the same reason as kSection; the rows built with Lower and Upper show that both
// phrases are matched regardless of case.
const std::string kDocument = std::string("spec") + "ification";

TEST(HouseRulesTest, EachRuleNamesTheLineThatBreaksIt) {
    const std::vector<Row> rows = {
        {"a Qt header in the program", "report/login/acesso.cpp", "#include \"a.h\"\n#include <QWidget>\n", {2}},
        {"a Qt header in a test of the program", "report/login/tests/acesso_test.cpp", "#include <QTest>\n", {}},
        {"a Qt header in the platform", "platform/forms/window.cpp", "#include <QWidget>\n", {}},
        {"an include of another subsystem", "report/consolidation/run.cpp",
         "#include \"report/core/state.h\"\n#include \"report/reports/inicio.h\"\n#include \"report/schema/x.h\"\n", {2}},
        {"a subsystem's own header", "report/upgrade/a.cpp", "#include \"report/upgrade/upgrade.h\"\n", {}},
        {"an include of another subsystem in a test", "report/consolidation/tests/a.cpp",
         "#include \"report/reports/tests/support/reports_fixture.h\"\n", {}},
        {"main joins the subsystems", "report/main.cpp", "#include \"report/login/acesso.h\"\n", {}},
        {"a raw new", "platform/dao/a.cpp", "int x;\nauto* p = new Foo(1);\n", {2}},
        {"a raw new in a test", "platform/dao/tests/a.cpp", "root_ = new Root();\n", {1}},
        {"a raw delete", "zmtext/a.cpp", "delete p;\n", {1}},
        {"an array delete", "zmtext/a.cpp", "x;\ndelete[] p;\n", {2}},
        {"the component model's new", "platform/com/unknown.h", "return Adopt(new Self(args));\n", {}},
        {"a deleted function and operators", "platform/win/a.h",
         "A(const A&) = delete;\nvoid* operator new(std::size_t);\nvoid operator delete(void*);\n", {}},
        {"new and delete in words, comments and strings", "platform/win/a.cpp",
         "// a new file, delete it\nint newCount = deleteNothing;\nauto s = \"new file\";\n/* new\n delete */\n"
         "char c = 'n'; int k = 1'000; auto r = R\"(new X)\";\n", {}},
        {"a section named in a comment", "report/a.cpp", "// as " + kSection + " says\n", {1}},
        {"the source document named in a test", "zmtext/tests/a.cpp", "x;\nEXPECT(1) << \"the " + kDocument + "\";\n", {2}},
        {"a file named after a section", "report/part_4_102_test.cpp", "x;\n", {0}},
        {"a section in lower case", "zmtext/a.cpp", "x;\n// see " + Lower(kSection) + "\n", {2}},
        {"the document in capitals", "platform/a.md", "THE " + Upper(kDocument) + "\n", {1}},
        {"ordinary words", "report/schema/a.cpp", "const Part& part = table.parts[0]; // the parts of a date\n", {}},
    };
    for (const Row& row : rows) {
        // Labels any failure with the row's description, so one loop can report exactly which case
        // broke.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(LinesBreaking(row.path, row.text), row.lines);
    }
}

// Exactly kMostLines lines of "x;" pass. One line more is reported at kMostLines + 1, even when
// that last line has no newline ("y;"). The limit also covers CMakeLists.txt, but not a .tsv data
// file under tests/data.
TEST(HouseRulesTest, AFileOverTheLimitIsNamedAtItsFirstLineTooMany) {
    std::string text;
    for (int i = 0; i < house::kMostLines; ++i) text += "x;\n";
    EXPECT_TRUE(LinesBreaking("platform/dao/a.cpp", text).empty()) << "exactly the limit";
    EXPECT_EQ(LinesBreaking("platform/dao/a.cpp", text + "y;"), std::vector<int>{house::kMostLines + 1});
    EXPECT_EQ(LinesBreaking("platform/dao/CMakeLists.txt", text + "y\n"), std::vector<int>{house::kMostLines + 1});
    EXPECT_TRUE(LinesBreaking("report/schema/tests/data/schema_expected.tsv", text + "y\n").empty()) << "data";
}

TEST(HouseRulesTest, CodeOnlyBlanksCommentsAndLiteralsAndKeepsLines) {
    const std::string text = "a // b\n\"c\\\"d\" /* e\nf */ g 'h' 1'2 R\"x(i)\"j)x\" k\n";
    const std::string code = house::CodeOnly(text);
    // Blanking replaces characters rather than removing them, so positions and line numbers in the
    // code-only text match the original.
    EXPECT_EQ(code.size(), text.size());
    EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), 3);
    for (const char gone : {'b', 'c', 'd', 'e', 'f', 'h', 'i', 'j'}) EXPECT_EQ(code.find(gone), std::string::npos) << gone;
    for (const char kept : {'a', 'g', 'k'}) EXPECT_NE(code.find(kept), std::string::npos) << kept;
}

}  // namespace
