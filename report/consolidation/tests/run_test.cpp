// The consolidation run over the sample chain: the whole run, the question's answers, the
// period, and what a second run replaces and keeps.
#include "report/consolidation/run.h"

#include "platform/forms/app.h"
#include "platform/win/clock.h"
#include "platform/win/oledate.h"
#include "platform/win/paths.h"

#include <cmath>
#include <filesystem>
#include <vector>
#include "report/consolidation/tests/support/run_fixture.h"
#include "report/core/tests/support/folders.h"

namespace report::consolidation {
namespace {

using testing::RunTest;

TEST_F(RunTest, ConsolidatesEveryMarkedStoreAndPrintsTheReport) {
    RunAll({forms::mb::Yes});
    // On failure the third text, if any, is printed, so an unexpected extra message is shown.
    ASSERT_EQ(Texts().size(), 2u) << (Texts().size() > 2 ? Texts()[2] : "");
    EXPECT_EQ(Texts()[1], "Ultima Consolidação 28/02/2001 às 19:45.\r\rDeseja Executar Nova Consolidação?");
    EXPECT_EQ(boxes_.shown[1].style, 291);
    EXPECT_EQ(reports_, 1);
    EXPECT_EQ(RelatorioConsolidado, "N");
    EXPECT_TRUE(Resposta.IsString());
    EXPECT_FALSE(W().IsLoaded());
    // CountBy maps each CodLoja value to its number of rows, so the size counts the stores that
    // contributed and count() tests that a store is present.
    const auto produtos = CountBy("Produto", "CodLoja");
    EXPECT_EQ(produtos.size(), 3u);
    for (const char* code : {"01", "02", "03"}) EXPECT_GT(produtos.count(code), 0u) << code;
}

// Every statement names the program folder's BACKUP.MDB in one literal, whatever quotes and
// letters the folder's name holds.
TEST_F(RunTest, ConsolidatesIntoTheBackupOfAFolderNamedWithQuotes) {
    // The sample program folder is moved to a name holding quotes, so every statement the run
    // builds must quote this name correctly to reach its backup.
    const std::string folder = std::string("C:\\") + report::testing::kQuotedFolder;
    report::testing::MoveFolder("C:\\REPORT", folder);
    SetProgramFolder(folder);
    Reopen();
    RunAll({forms::mb::Yes});
    ASSERT_EQ(Texts().size(), 2u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(reports_, 1);
    const std::string backup = folder + "\\Backup.mdb";
    // Each per-store table in the moved folder's backup holds rows of all three stores.
    for (const char* table : {"Produto", "Venda", "Vendedor"}) EXPECT_EQ(CountBy(table, "CodLoja", backup).size(), 3u) << table;
    EXPECT_GT(CountBy("Familia", "Código", backup).size(), 0u);
}

}  // namespace
}  // namespace report::consolidation

namespace report::consolidation {
namespace {

using testing::DigestOf;
using testing::kBackupPath;

// Every table but Status, whose stamp is the time of the run.
testing::Digest Tables() {
    // Status is dropped because each run restamps it, so two digests compare equal only on the
    // other tables.
    testing::Digest digest = DigestOf(kBackupPath);
    digest.erase("Status");
    return digest;
}

// Opens BACKUP.MDB and works on the Status record the table recordset stands on when opened: it
// deletes it when remove is true (data and hora are then ignored), or else overwrites its Data and
// Hora.
void EditStatus(const dao::Value& data, const dao::Value& hora, bool remove = false) {
    dao::DBEngine engine;
    dao::Database db = engine.OpenDatabase(kBackupPath);
    dao::Recordset rs = db.OpenRecordset("Status", dao::dbOpenTable);
    if (remove) {
        rs.Delete();
    } else {
        rs.Edit();
        rs("Data").SetValue(data);
        rs("Hora").SetValue(hora);
        rs.Update();
    }
    rs.Close();
    db.Close();
}

class RunFlowTest : public RunTest {};

// If the second run appended instead of replacing, the per-store tables would differ from the
// first digest. The Familia check keeps the equality from holding trivially.
TEST_F(RunFlowTest, ASecondRunReplacesThePerStoreTablesAndKeepsTheCodes) {
    RunAll({forms::mb::Yes});
    const testing::Digest first = Tables();
    ASSERT_EQ(reports_, 1);
    EXPECT_FALSE(first.at("Familia").empty());
    // Reopen loads the form again so the second run starts as a fresh session.
    Reopen();
    RunAll({forms::mb::Yes});
    EXPECT_EQ(reports_, 2);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Tables(), first) << "nothing doubled, nothing lost";
}

TEST_F(RunFlowTest, AProgramFolderWithAnApostropheConsolidatesAsAnyOther) {
    const std::filesystem::path folder = win::HostPath("C:\\D'AVILA");
    std::filesystem::copy(win::HostPath("C:\\REPORT"), folder, std::filesystem::copy_options::recursive);
    SetProgramFolder("C:\\D'AVILA");
    RunAll({forms::mb::Yes});
    EXPECT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    EXPECT_GT(DigestOf("C:\\D'AVILA\\Backup.mdb").at("Produto").size(), 0u);
    // The sample folder's Produto is empty before any run, so rows there would mean the run wrote
    // to the wrong backup.
    EXPECT_TRUE(DigestOf(kBackupPath).at("Produto").empty()) << "the other folder's file is not touched";
}

// Cancel ends with no report; No prints the report without consolidating. Neither one may change
// BACKUP.MDB.
TEST_F(RunFlowTest, CancelAndNoLeaveBackupAsItWas) {
    struct Case {
        int answer;
        int reports;
    };
    for (const Case c : {Case{forms::mb::Cancel, 0}, Case{forms::mb::No, 1}}) {
        Reopen();
        reports_ = 0;
        const testing::Digest before = DigestOf(kBackupPath);
        // Set to "S" first, so the check below shows it is reset to "N" only when a report is
        // printed.
        RelatorioConsolidado = "S";
        RunAll({c.answer});
        EXPECT_EQ(DigestOf(kBackupPath), before);
        EXPECT_EQ(reports_, c.reports);
        EXPECT_EQ(RelatorioConsolidado, c.reports ? "N" : "S");
        EXPECT_TRUE(Resposta.IsString() && forms::CStr(Resposta).empty());
        EXPECT_FALSE(W().IsLoaded());
    }
}

// With no Status row the run counts as a first run: it shows one box, asks nothing, and so RunAll
// gets no answers. The run then writes exactly one Status row.
TEST_F(RunFlowTest, AFirstRunIsNotAskedAndANullStampAsksWithEmptyParts) {
    EditStatus({}, {}, true);
    RunAll({});
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(reports_, 1);
    EXPECT_EQ(DigestOf(kBackupPath).at("Status").size(), 1u);
    // Null Data and Hora still lead to the question, with empty text where the date and time would
    // stand.
    EditStatus(dao::Value(), dao::Value());
    Reopen();
    RunAll({forms::mb::No});
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], "Ultima Consolidação  às .\r\rDeseja Executar Nova Consolidação?");
}

// A clock at midnight: each reading is one second later or earlier than the one before, the
// last second of one day and the first of the next in turn.
class MidnightClock : public win::Clock {
public:
    // Even readings (0, 2, ...) give the last second of one day and odd readings give the first
    // second of the next. A run that takes its date and its time from separate readings can
    // therefore mix the two days.
    win::CivilTime Now() const override { return (readings_++ % 2 == 0) ? kLastSecond : kFirstSecond; }
    void SetNow(const win::CivilTime&) override {}
    static constexpr win::CivilTime kLastSecond{2003, 3, 9, 23, 59, 59};
    static constexpr win::CivilTime kFirstSecond{2003, 3, 10, 0, 0, 0};

private:
    // Mutable so the const Now can count its readings.
    mutable long readings_ = 0;
};

// Installs a clock for its life.
class ClockInstalled {
public:
    explicit ClockInstalled(win::Clock& clock) { win::InstallClock(&clock); }
    // Clears the installed clock when the guard leaves scope; copying is deleted so only one guard
    // clears it.
    ~ClockInstalled() { win::InstallClock(nullptr); }
    ClockInstalled(const ClockInstalled&) = delete;
    ClockInstalled& operator=(const ClockInstalled&) = delete;
};

TEST_F(RunFlowTest, TheStampOfARunAtMidnightIsOneMomentOfEitherDay) {
    MidnightClock clock;
    const ClockInstalled installed(clock);
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "a first run" : "a later run");
        if (first) EditStatus({}, {}, true);
        Reopen();
        RunAll(first ? std::vector<int>{} : std::vector<int>{forms::mb::Yes});
        EXPECT_EQ(reports_, first ? 1 : 2);
        const std::vector<std::string> status = DigestOf(kBackupPath).at("Status");
        ASSERT_EQ(status.size(), 1u);
        dao::DBEngine engine;
        dao::Database db = engine.OpenDatabase(kBackupPath);
        dao::Recordset rs = db.OpenRecordset("Status", dao::dbOpenTable);
        // The date part of Data plus the time part of Hora. Taking the date from one reading and
        // the time from the other would be off by almost a day, far outside the 1e-6-day (about
        // 0.09 s) tolerance below.
        const double moment = win::DatePart(rs("Data").GetValue().ToDouble()) + win::TimePart(rs("Hora").GetValue().ToDouble());
        rs.Close();
        db.Close();
        const double last = win::OleDateFromCivil(MidnightClock::kLastSecond);
        const double next = win::OleDateFromCivil(MidnightClock::kFirstSecond);
        EXPECT_TRUE(std::abs(moment - last) < 1e-6 || std::abs(moment - next) < 1e-6) << status[0];
    }
}

TEST_F(RunFlowTest, OnlyStoresMarkedSAreCopiedAndTheFirstCopiedCreatesTheTables) {
    // Column 3 marks the stores: row 1 gets "N", row 2 a lowercase "s", and row 3 "x".
    W().GradeLojas->SetValue(1, 3, com::Variant::Utf8("N"));
    W().GradeLojas->SetValue(2, 3, com::Variant::Utf8("s"));
    W().GradeLojas->SetValue(3, 3, com::Variant::Utf8("x"));
    std::vector<std::string> progress;
    for (int i = 0; i < 9; ++i) {
        // Each pump action records the status label's text when the pump runs during the run; the
        // first recording is checked below.
        pump_.actions.push_back([&] { progress.push_back(testing::ControlText(*W().LabelStatus())); });
    }
    RunAll({forms::mb::Yes});
    ASSERT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    const auto produtos = CountBy("Produto", "CodLoja");
    EXPECT_EQ(produtos.count("01"), 0u);
    EXPECT_EQ(produtos.count("02"), 1u);
    EXPECT_EQ(produtos.count("03"), 0u) << "counted as marked, not copied";
    ASSERT_GE(progress.size(), 1u);
    // The total 02 in the label counts the stores taken as marked, although only store 02 shows up
    // in Produto.
    EXPECT_EQ(progress[0], "Loja: 01/02 - LOJA NORTE");
}

}  // namespace
}  // namespace report::consolidation

namespace report::consolidation {
namespace {

class PeriodTest : public RunTest {
protected:
    // Consolidar answered No (a period), the two dates typed, then Executar.
    void RunPeriod(const std::string& d1, const std::string& d2, std::vector<int> answers) {
        boxes_.answers = {forms::mb::No};
        W().BtnConsolidar_Click();
        // The date fields must exist before they are filled; a failing ASSERT returns from
        // RunPeriod.
        ASSERT_NE(W().ZmData1(), nullptr);
        W().ZmData1()->Set(com::DispId{0}, com::Variant::Utf8(d1));
        W().ZmData2()->Set(com::DispId{0}, com::Variant::Utf8(d2));
        boxes_.answers.assign(answers.begin(), answers.end());
        W().BtnExecutar_Click();
    }

    // Sales of the store in `folder` on days first .. last (OLE dates), both included.
    static long SalesBetween(const std::string& folder, double first, double last) {
        dao::Database store = OpenStore(folder + "\\Produto.MDB");
        dao::Recordset rs = store.OpenRecordset("Venda", dao::dbOpenTable);
        long count = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const double day = rs("Data Venda").GetValue().ToDouble();
            if (day >= first && day <= last) ++count;
        }
        rs.Close();
        store.Close();
        return count;
    }
};

TEST_F(PeriodTest, AnInvalidDateEndsTheRunBeforeAnythingIsOpened) {
    const testing::Digest before = DigestOf(kBackupPath);
    for (const auto& [d1, d2] : std::vector<std::pair<std::string, std::string>>{{"", "31/01/2000"}, {"01/01/2000", ""}}) {
        // Cleared so that Texts() starts again for each case and index 1 is that case's second
        // box.
        boxes_.shown.clear();
        RunPeriod(d1, d2, {});
        ASSERT_EQ(Texts().size(), 2u);
        EXPECT_EQ(Texts()[1], "Data Inválida !");
        EXPECT_TRUE(W().IsLoaded());
        // Leaves the filter so the next case starts from the form again.
        W().BtnCancelarFiltro_Click();
    }
    EXPECT_EQ(reports_, 0);
    EXPECT_EQ(DigestOf(kBackupPath), before);
}

TEST_F(PeriodTest, OnlyTheSalesOfThePeriodAreCopiedEverythingElseWhole) {
    RunPeriod("10/01/2000", "20/01/2000", {forms::mb::Yes});
    ASSERT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    // The OLE dates of the period's first and last days.
    const double first = win::DateSerial(2000, 1, 10), last = win::DateSerial(2000, 1, 20);
    const auto vendas = CountBy("Venda", "CodLoja");
    const std::map<std::string, std::string> folders = {{"01", "F:\\LOJA01"}, {"02", "F:\\LOJA02"}, {"03", "C:\\LOJA03"}};
    for (const auto& [code, folder] : folders) {
        const long expected = SalesBetween(folder, first, last);
        // A non-empty range is required so that the equality check below could fail.
        ASSERT_GT(expected, 0) << code;
        EXPECT_EQ(vendas.count(code) ? vendas.at(code) : 0, expected) << code;
    }
    // Produto is copied whole, with rows of all three stores.
    EXPECT_EQ(CountBy("Produto", "CodLoja").size(), 3u);
}

}  // namespace
}  // namespace report::consolidation
