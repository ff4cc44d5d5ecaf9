// What the run does when it is cancelled, meets a lock, or fails: BACKUP.MDB holds either the
// last committed consolidation or the whole new one, and nothing of the run stays open.
#include "report/consolidation/run.h"

#include "platform/controls/threed/threed.h"
#include "platform/dao/errors.h"
#include "platform/dao/testing/damaged_page.h"
#include "platform/win/paths.h"

#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include "report/consolidation/tests/support/run_fixture.h"

namespace report::consolidation {
namespace {

using testing::DigestOf;
using testing::kBackupPath;

// The box expected last when a failure inside the run's transaction is rolled back; the '\r' is
// part of the text compared, so the string must match the program's byte for byte.
const std::string kRollbackText = "Ocorreu um Erro Durante a Consolidação\rTente Novamente!!";
// Expected both when another engine holds Status deny-write before the run starts and when a table
// lock is met inside the transaction; spacing and punctuation are compared exactly.
const std::string kOtherUser = "Já Existe outro Usuário Consolidando as Informações.Aguarde !!!";

// Adds to the run fixture the digest of BACKUP.MDB's tables taken before the test body, plus
// helpers that tell whether a failed run left anything held and whether a further run still
// completes.
class RecoveryTest : public testing::RunTest {
protected:
    // The digest is taken in the constructor, before any test injects a fault or opens a holder,
    // so before_ is the state each run starts from.
    RecoveryTest() : before_(DigestOf(kBackupPath)) {}

    // Nothing of the run is left holding BACKUP.MDB: another engine can hold Status deny-write.
    static bool BackupIsFree() {
        dao::DBEngine engine;
        // A timeout of 0 makes a lock still held fail at once instead of waiting, so the check
        // answers false promptly.
        engine.SetBusyTimeout(0);
        try {
            dao::Database db = engine.OpenDatabase(kBackupPath);
            // Taking Status deny-write is the hold a consolidating station takes; it succeeds only
            // while nothing else holds Status.
            dao::Recordset status = db.OpenRecordset("Status", dao::dbOpenTable, dao::dbDenyWrite);
            status.Close();
            db.Close();
            return true;
        } catch (const win::RuntimeError&) {
            // Any runtime error from the open or the deny-write counts as BACKUP.MDB still being
            // held.
            return false;
        }
    }

    // A second run from a new window completes: the failed one left nothing that blocks it.
    void NextRunCompletes() {
        if (window_->IsLoaded()) window_->Drop();
        // Faults a test injected are cleared so none of them strikes this second run.
        dao::ClearFaults();
        // The store's database is opened again before the new window, as a fresh session does.
        AbrirBDLoja();
        window_ = std::make_unique<Consolidacao>();
        window_->Show();
        boxes_.shown.clear();
        // Counters reset so the check below sees only this run's boxes and exactly one report.
        reports_ = 0;
        RunAll({forms::mb::Yes});
        EXPECT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    }

    // The lock panel's counter as the window shows it; read from pump actions while the run waits
    // on a lock.
    std::string Counter() { return testing::ControlText(*W().ZmBloqueio()); }

    // The rows of `table` in the Produto.mdb of the chain's store `code`.
    static long StoreRows(const std::string& code, const std::string& table) {
        // Looks the code up in the sample chain; an unknown code yields -1, which no real row
        // count matches.
        for (const sample_chain::Store& store : sample_chain::Stores()) {
            if (store.code != code) continue;
            dao::Recordset rs =
                OpenStore(store.folder + "\\Produto.mdb").OpenRecordset("SELECT Count(*) FROM " + table, dao::dbOpenSnapshot);
            return rs(0).GetValue().ToLong();
        }
        return -1;
    }

    testing::Digest before_;
};

TEST_F(RecoveryTest, ACancelAtTheFirstYieldRollsEverythingBack) {
    // The pump's first action runs at the run's first yield to events, so the cancel lands before
    // anything is committed.
    pump_.actions.push_back([this] { W().BtnCancelar_Click(); });
    RunAll({forms::mb::Yes});
    EXPECT_EQ(Texts().back(), "Execução Cancelada!");
    EXPECT_EQ(boxes_.shown.back().style, 48);
    EXPECT_EQ(DigestOf(kBackupPath), before_);
    EXPECT_EQ(reports_, 0);
    EXPECT_FALSE(W().IsLoaded());
    // The cancel flag must be cleared again once the cancel is handled.
    EXPECT_FALSE(W().CancelaExecucao);
    EXPECT_TRUE(BackupIsFree());
}

TEST_F(RecoveryTest, AnErrorInTheThirdStoreRollsBackAndClosesEverything) {
    // 3035 on an Execute whose file matches *LOJA03*, so it strikes while the third store is being
    // copied.
    dao::InjectFault(3035, "Execute", "*LOJA03*", 1, 4);
    RunAll({forms::mb::Yes});
    // Consolidar, the question, the error box naming 3035, then the rollback message: four boxes
    // in that order.
    ASSERT_EQ(Texts().size(), 4u);
    EXPECT_NE(Texts()[2].find("3035"), std::string::npos) << "reported once by the lock wait's check";
    EXPECT_EQ(Texts()[3], kRollbackText);
    EXPECT_EQ(DigestOf(kBackupPath), before_);
    EXPECT_EQ(reports_, 0);
    EXPECT_FALSE(W().IsLoaded());
    EXPECT_TRUE(BackupIsFree());
    // The rolled-back run must leave nothing that stops the next one.
    NextRunCompletes();
}

TEST_F(RecoveryTest, ALockThatClearsIsWaitedOutWithItsCounter) {
    dao::DBEngine other;
    other.SetBusyTimeout(0);
    // A second engine with no busy wait opens BACKUP.MDB and, inside an open transaction, updates
    // Status to its own values: a write lock that changes no data.
    dao::Database holder = other.OpenDatabase(kBackupPath);
    other.BeginTrans();
    holder.Execute("UPDATE Status SET Hora = Hora");
    std::vector<std::string> counts;
    // Each of three pump actions reads the counter, one per yield of the run's lock wait.
    for (int i = 0; i < 3; ++i) pump_.actions.push_back([&] { counts.push_back(Counter()); });
    // The third action also rolls the holder back, so the lock clears right after the counter has
    // shown 3 and the run goes on.
    pump_.actions.back() = [&] {
        counts.push_back(Counter());
        other.Rollback();
    };
    RunAll({forms::mb::Yes});
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    // Only Consolidar and the question: a wait that clears shows no box of its own.
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_NE(DigestOf(kBackupPath), before_);
    // The holder is closed only here; its transaction was already rolled back inside the pump.
    holder.Close();
}

TEST_F(RecoveryTest, AnAbandonedLockWaitLeavesBackupAsItWas) {
    dao::DBEngine other;
    other.SetBusyTimeout(0);
    dao::Database holder = other.OpenDatabase(kBackupPath);
    other.BeginTrans();
    holder.Execute("UPDATE Status SET Hora = Hora");
    // The lock is never released during the run: one yield passes, then the lock panel's button
    // gives the wait up.
    pump_.actions.push_back([] {});
    pump_.actions.push_back([this] { W().BtnBloqueio_Click(); });
    RunAll({forms::mb::Yes});
    EXPECT_EQ(Texts().size(), 2u) << "no message when the user gives up";
    EXPECT_EQ(reports_, 0);
    EXPECT_FALSE(W().IsLoaded());
    // The holder's transaction is rolled back before the digest so the comparison sees what the
    // run left, not the holder's pending update.
    other.Rollback();
    holder.Close();
    EXPECT_EQ(DigestOf(kBackupPath), before_);
    EXPECT_TRUE(BackupIsFree());
}

TEST_F(RecoveryTest, AnotherStationConsolidatingEndsTheRunWithItsMessage) {
    {
        // The other engine holds Status deny-write for the whole run; the block closes it before
        // BackupIsFree checks the file.
        dao::DBEngine other;
        dao::Database db = other.OpenDatabase(kBackupPath);
        dao::Recordset status = db.OpenRecordset("Status", dao::dbOpenTable, dao::dbDenyWrite);
        // Only OK is scripted: the run must stop with its message before asking its question.
        RunAll({forms::mb::Ok});
        ASSERT_EQ(Texts().size(), 2u);
        EXPECT_EQ(Texts()[1], kOtherUser);
        EXPECT_FALSE(W().IsLoaded());
        status.Close();
        db.Close();
    }
    EXPECT_TRUE(BackupIsFree());
    EXPECT_EQ(DigestOf(kBackupPath), before_);
}

TEST_F(RecoveryTest, ATableLockInsideTheTransactionRollsBackBeforeItsMessage) {
    // 3262 on a LOJA02 Execute inside the transaction; the rollback comes before the message, so
    // the digest is unchanged when the box shows.
    dao::InjectFault(3262, "Execute", "*LOJA02*", 1, 3);
    RunAll({forms::mb::Yes});
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[2], kOtherUser);
    EXPECT_EQ(DigestOf(kBackupPath), before_);
    EXPECT_TRUE(BackupIsFree());
    NextRunCompletes();
}

// A 75 met while copying sends the run back to open BACKUP.MDB and Status: the run's own hold on
// Status must be gone by then, or the run would take itself for another station.
TEST_F(RecoveryTest, AnAccessErrorDuringTheCopyStartsOverWithoutBlamingAnotherStation) {
    struct Case {
        const char* operation;
        const char* file;
        int skip;
    };
    // 75 is injected once on an Execute while LOJA02 is copied and once on opening LOJA03's
    // database, the two places a copy can meet it.
    const Case cases[] = {{"Execute", "*LOJA02*", 3}, {"OpenDatabase", "*LOJA03*", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Each case starts from a reopened session with the report count reset, so the cases share
        // no counters.
        Reopen();
        reports_ = 0;
        dao::InjectFault(75, c.operation, c.file, 1, c.skip);
        // Yes to the question, OK to the compaction box, Yes to the question asked again in the
        // new transaction.
        RunAll({forms::mb::Yes, forms::mb::Ok, forms::mb::Yes});
        ASSERT_EQ(Texts().size(), 4u) << ::testing::PrintToString(Texts());
        EXPECT_EQ(Texts()[2], "Compactação Imposibilitada!");
        EXPECT_EQ(Texts()[3].rfind("Ultima Consolidação ", 0), 0u) << "the question again, in a new transaction";
        EXPECT_EQ(reports_, 1);
        // Every store copied once, from the first again: none of the rows of the undone copy stay.
        const auto produtos = CountBy("Produto", "CodLoja");
        EXPECT_EQ(produtos.size(), 3u);
        // Each of the three stores must hold exactly its source's Produto rows: a store copied
        // twice, or rows left from the undone copy, would change a count.
        for (const auto& [code, rows] : produtos) EXPECT_EQ(rows, StoreRows(code, "Produto")) << code;
        EXPECT_TRUE(BackupIsFree());
    }
}

TEST_F(RecoveryTest, AStoreLostInItsMiddleIsNamedAndLeavesNoneOfItsRows) {
    struct Case {
        long number;
        std::string message;
    };
    // Three error numbers and the box each must show; the messages keep their double spaces, as
    // the program builds them.
    const Case cases[] = {{76, "Diretório da Loja  LOJA NORTE  está errado !"},
                          {68, "Loja LOJA NORTE  Desconectada!"},
                          {52, "Loja LOJA NORTE  Desconectada!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Reopen();
        reports_ = 0;
        // The fault strikes later in LOJA02's copy than the cases above, with some of its rows
        // already written.
        dao::InjectFault(c.number, "Execute", "*LOJA02*", 1, 5);
        RunAll({forms::mb::Yes});
        ASSERT_EQ(Texts().size(), 3u);
        EXPECT_EQ(Texts()[2], c.message);
        // The run still ends with a report: stores 01 and 03 are consolidated and store 02 leaves
        // no rows in Venda or Produto.
        EXPECT_EQ(reports_, 1);
        const auto vendas = CountBy("Venda", "CodLoja");
        EXPECT_EQ(vendas.count("02"), 0u);
        EXPECT_EQ(vendas.count("01"), 1u);
        EXPECT_EQ(vendas.count("03"), 1u);
        EXPECT_EQ(CountBy("Produto", "CodLoja").count("02"), 0u);
    }
}

TEST_F(RecoveryTest, ADamagedStoreIsRepairedAndTheRunStartsOverFromTheQuestion) {
    // Answers: Yes to the question, OK to the damage box, Yes to the question asked again after
    // the repair.
    dao::InjectFault(3343, "Execute", "*LOJA02*", 1, 2);
    RunAll({forms::mb::Yes, forms::mb::Ok, forms::mb::Yes});
    ASSERT_EQ(Texts().size(), 4u);
    EXPECT_EQ(Texts()[2], "Banco de Dados Danificado !\r\rFavor Executar Novamente !");
    EXPECT_EQ(Texts()[3].rfind("Ultima Consolidação ", 0), 0u);
    EXPECT_EQ(reports_, 1);
    EXPECT_EQ(CountBy("Produto", "CodLoja").size(), 3u) << "the repaired store is copied again";
}

TEST_F(RecoveryTest, ADamagedBackupBeforeTheTransactionIsRepairedOnceThenReported) {
    // One 3343 on opening BACKUP.MDB: the repair takes it and the run ends with a report.
    dao::InjectFault(3343, "OpenDatabase", "*\\BACKUP.MDB", 1);
    RunAll({forms::mb::Yes});
    EXPECT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    window_->Drop();
    window_ = std::make_unique<Consolidacao>();
    window_->Show();
    boxes_.shown.clear();
    reports_ = 0;
    // Two 3343s in a row on opening BACKUP.MDB: after one repair the second is reported, and the
    // general error box is shown twice.
    dao::InjectFault(3343, "OpenDatabase", "*\\BACKUP.MDB", 2);
    RunAll({forms::mb::Ok, forms::mb::Ok});
    EXPECT_EQ(reports_, 0);
    ASSERT_EQ(Texts().size(), 3u) << "Consolidar, then the general error box twice";
    EXPECT_NE(Texts()[1].find("3343"), std::string::npos);
    EXPECT_EQ(Texts()[2], Texts()[1]);
    // Unlike the rolled-back failures above, a general error keeps the window loaded.
    EXPECT_TRUE(W().IsLoaded()) << "the window stays after a general error";
    EXPECT_TRUE(BackupIsFree());
}

TEST_F(RecoveryTest, ALockAtTheIndexStepResumesAtTheFailingIndex) {
    // The twelve indexes' appends come after the four primary ones of the code tables.
    dao::InjectFault(3260, "Append", "*\\BACKUP.MDB", 2, 6);
    RunAll({forms::mb::Yes});
    // Had the retry started again at the first index, that index would exist already (3284).
    EXPECT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
    EXPECT_EQ(Counter(), "2") << "the panel keeps its count once the lock clears";
    // Either the panel is still visible or the window has already unloaded at the run's end; both
    // are accepted.
    EXPECT_TRUE(W().PainelBloqueio().Visible() || !W().IsLoaded());
}

TEST_F(RecoveryTest, DuringARunTheStartButtonsEscAndTheCloseBoxDoNothing) {
    int nested = 0;
    // The run function is wrapped to count calls that find Executando already set, that is, a run
    // started inside a run.
    SetConsolidationRun([&](Consolidacao& w) {
        if (w.Executando) ++nested;
        ExecutarConsolidacao(w);
    });
    // A second window shown before the run, to see whether the run disables other windows while it
    // writes.
    forms::Window other("Outra");
    other.Show();
    bool otherEnabled = true;
    // During the run: record whether the other window is enabled, then try both start buttons, Esc
    // (27) and closing; none may start a run, show a box or end this one.
    pump_.actions.push_back([&] {
        otherEnabled = other.Widget()->isEnabled();
        W().BtnExecutar_Click();
        W().BtnConsolidar_Click();
        int esc = 27;
        W().RouteKey(false, esc, 0, nullptr);
        W().Close();
    });
    RunAll({forms::mb::Yes});
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(reports_, 1);
    EXPECT_FALSE(otherEnabled) << "no other window writes inside the run's transaction";
    // After the run the other window must be enabled again.
    EXPECT_TRUE(other.Widget()->isEnabled());
    other.Drop();
}

TEST_F(RecoveryTest, ErrorsOfARecoveryActionGoToTheSameHandler) {
    // The sample chain's BACKUP.MDB has every table already: the first copy statement meets 3010
    // and the handler drops the table, by BACKUP.MDB's own Execute, which fails here.
    struct Case {
        long number;
        std::vector<int> answers;
        int reports;
        std::vector<std::string> last;   // the texts after Consolidar and the question
    };
    // 3260 is waited out and adds no box; 3035 gives the error box and the rollback text; 3343
    // gives the damage box and the question again.
    const Case cases[] = {
        {3260, {forms::mb::Yes}, 1, {}},
        {3035, {forms::mb::Yes, forms::mb::Ok, forms::mb::Ok}, 0, {"<error box>", kRollbackText}},
        {3343, {forms::mb::Yes, forms::mb::Ok, forms::mb::Yes}, 1,
         {"Banco de Dados Danificado !\r\rFavor Executar Novamente !", "<question>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        if (window_->IsLoaded()) window_->Drop();
        AbrirBDLoja();
        window_ = std::make_unique<Consolidacao>();
        window_->Show();
        boxes_.shown.clear();
        reports_ = 0;
        // Taken per case, since a previous case's report has already changed BACKUP.MDB.
        const testing::Digest start = DigestOf(kBackupPath);
        dao::InjectFault(c.number, "Execute", "*\\BACKUP.MDB", 1);
        RunAll(c.answers);
        EXPECT_EQ(reports_, c.reports) << ::testing::PrintToString(Texts());
        // Consolidar and the question come first in every case, then the case's own texts.
        ASSERT_EQ(Texts().size(), 2 + c.last.size());
        for (std::size_t i = 0; i < c.last.size(); ++i) {
            const std::string text = Texts()[2 + i];
            // "<error box>" matches any text holding the number; "<question>" matches by the
            // question's opening words.
            if (c.last[i] == "<error box>") {
                EXPECT_NE(text.find(std::to_string(c.number)), std::string::npos) << text;
            } else if (c.last[i] == "<question>") {
                EXPECT_EQ(text.rfind("Ultima Consolidação ", 0), 0u) << text;
            } else {
                EXPECT_EQ(text, c.last[i]);
            }
        }
        // Only a run that ends without a report must leave the file unchanged.
        if (c.reports == 0) {
            EXPECT_EQ(DigestOf(kBackupPath), start);
        }
        EXPECT_TRUE(BackupIsFree());
    }
}

class CompactionTest : public RecoveryTest {
protected:
    // Maps a file name in the program folder to its path on the host.
    static std::filesystem::path Host(const char* name) { return win::HostPath(std::string("C:\\REPORT\\") + name); }
    // Backup.mdb grown to `size` bytes (a sparse tail the database does not count).
    static void Grow(std::uintmax_t size) { std::filesystem::resize_file(Host("Backup.mdb"), size); }
};

TEST_F(CompactionTest, BackupIsCompactedOnlyAboveTheLimitThroughBkp) {
    // At exactly 400000000 bytes the run does not compact, so no Bkp.mdb appears.
    Grow(400000000);
    RunAll({forms::mb::Yes});
    EXPECT_EQ(reports_, 1);
    EXPECT_FALSE(std::filesystem::exists(Host("Bkp.mdb")));

    // A stale Bkp.mdb is put there so the compaction that follows must replace it.
    std::ofstream(Host("Bkp.mdb")) << "an old copy";
    Grow(400000001);
    NextRunCompletes();
    EXPECT_LT(std::filesystem::file_size(Host("Backup.mdb")), 400000000u);
    // Its size, one byte over 400000000, shows Bkp.mdb is the previous Backup.mdb and not the
    // stale copy.
    EXPECT_EQ(std::filesystem::file_size(Host("Bkp.mdb")), 400000001u) << "the previous file stays as Bkp.mdb";
}

TEST_F(CompactionTest, TheCompactedBackupKeepsThePermissionsAndGroupOfThePreviousFile) {
    struct Case {
        std::filesystem::perms mode;
        gid_t group;
    };
    const Case cases[] = {{std::filesystem::perms(0600), 0}, {std::filesystem::perms(0660), 4242}, {std::filesystem::perms(0640), 4243}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Removed so its existence afterwards proves this case's run compacted.
        std::filesystem::remove(Host("Bkp.mdb"));
        // An owner of -1 leaves the owner unchanged; only the group is set.
        ASSERT_EQ(chown(Host("Backup.mdb").c_str(), static_cast<uid_t>(-1), c.group), 0);
        std::filesystem::permissions(Host("Backup.mdb"), c.mode);
        Grow(400000001);
        NextRunCompletes();
        ASSERT_TRUE(std::filesystem::exists(Host("Bkp.mdb"))) << "compacted";
        struct stat compacted {};
        ASSERT_EQ(stat(Host("Backup.mdb").c_str(), &compacted), 0);
        // Only the permission bits are compared, not the file-type bits.
        EXPECT_EQ(compacted.st_mode & 07777, static_cast<unsigned>(c.mode));
        EXPECT_EQ(compacted.st_gid, c.group);
    }
}

TEST_F(CompactionTest, AFailedCompactionPutsThePreviousFileBackAndGoesOn) {
    Grow(400000001);
    for (const long number : {75L, 3035L}) {
        SCOPED_TRACE(number);
        boxes_.shown.clear();
        reports_ = 0;
        if (window_->IsLoaded()) window_->Drop();
        window_ = std::make_unique<Consolidacao>();
        window_->Show();
        // Any compaction fails once; OK answers the compaction box, then Yes the question, and the
        // run goes on.
        dao::InjectFault(number, "CompactDatabase", "*", 1);
        RunAll({forms::mb::Ok, forms::mb::Yes});
        ASSERT_GE(Texts().size(), 2u);
        EXPECT_EQ(Texts()[1], "Compactação Imposibilitada!");
        EXPECT_EQ(reports_, 1) << ::testing::PrintToString(Texts());
        // No Bkp.mdb is left: the previous file went back to being Backup.mdb.
        EXPECT_FALSE(std::filesystem::exists(Host("Bkp.mdb")));
        // Grown again so the next case also starts above the limit, whatever this run did to the
        // size.
        Grow(400000001);
    }
}

// A file with the first page zeroed and cut in half, as a copy written in place and cut short leaves it.
void HalfWrite(const std::filesystem::path& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    // Opened for both reading and writing, so the stream does not truncate; the zeros overwrite
    // the first 4096 bytes in place.
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << std::string(4096, '\0');
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `file` is a damaged Backup.mdb a repair kept ("<name>.damaged-<when>", the name as the
// folder spells it).
bool IsKeptBackup(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    // Upper-cased so the match holds however the folder spells the name.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return name.starts_with("BACKUP.MDB.DAMAGED-");
}

// Adds table `name` of one field Texto of `type` to `db`.
void AddTextTable(const dao::Database& db, const std::string& name, dao::DataType type) {
    dao::TableDef table = db.CreateTableDef(name);
    table.Fields().Append(table.CreateField("Texto", dao::Value::Long(static_cast<int>(type))));
    db.TableDefs().Append(table);
}

// A rollback journal a writer of another file left, as a copy that failed for space leaves it: a
// synced header saying its file had `pages` pages of 4096 bytes before the transaction. SQLite plays
// it over the file beside it, which it cuts to that size.
void StaleJournal(const std::filesystem::path& journal, std::uint32_t pages) {
    std::string header(512, '\0');
    const auto put = [&header](std::size_t at, std::uint32_t value) {
        // Each value is written most significant byte first; every other header byte stays zero.
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    put(0, 0xd9d505f9);   // the magic of a synced journal
    put(4, 0x20a163d7);
    put(16, pages);       // the file's size before the transaction
    put(20, 512);         // sector size
    put(24, 4096);        // page size
    std::ofstream(journal, std::ios::binary) << header;
}

TEST_F(CompactionTest, AMissingBackupBesideAWholeBkpGetsBkpBackFirst) {
    struct Case {
        const char* name;
        std::function<void()> fault;   // done to Backup.mdb once a whole Bkp.mdb is beside it
        bool bkpStays;
    };
    // A journal saying one page would, if played over a restored file, cut it to 4096 bytes and
    // lose Marca and Venda's rows, which the checks below would catch.
    const Case cases[] = {
        {"a sound Backup.mdb", [] {}, true},
        {"Backup.mdb missing", [] { std::filesystem::remove(Host("Backup.mdb")); }, false},
        {"Backup.mdb missing, a journal of another file beside Bkp.mdb",
         [] {
             std::filesystem::remove(Host("Backup.mdb"));
             StaleJournal(Host("Bkp.mdb-journal"), 1);
         },
         false},
        {"Backup.mdb missing, the journal of a failed copy beside it",
         [] {
             std::filesystem::remove(Host("Backup.mdb"));
             StaleJournal(Host("Backup.mdb-journal"), 1);
         },
         false},
    };
    const std::filesystem::path saved = Host("Backup.mdb").string() + ".saved";
    // Every case rebuilds Bkp.mdb from this copy of the starting file.
    std::filesystem::copy_file(Host("Backup.mdb"), saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bkp.mdb: the consolidated database with a mark of its own; Backup.mdb another copy of it.
        for (const char* leftover : {"Bkp.mdb", "Bkp.mdb-journal", "Backup.mdb-journal"}) {
            std::filesystem::remove(Host(leftover));
        }
        std::filesystem::copy_file(saved, Host("Bkp.mdb"));
        {
            dao::DBEngine engine;
            dao::Database bkp = engine.OpenDatabase("C:\\REPORT\\Bkp.mdb");
            AddTextTable(bkp, "Marca", dao::DataType::Text);
            bkp.Execute("INSERT INTO Marca ( Texto ) VALUES ('de Bkp.mdb')");
            bkp.Close();
        }
        // Backup.mdb is made the same as the marked Bkp.mdb, so every case expects Marca to read
        // 'de Bkp.mdb' whichever file the run used.
        std::filesystem::copy_file(Host("Bkp.mdb"), Host("Backup.mdb"), std::filesystem::copy_options::overwrite_existing);
        c.fault();
        NextRunCompletes();
        // Bkp.mdb stays only beside a sound Backup.mdb; otherwise it became Backup.mdb.
        EXPECT_EQ(std::filesystem::exists(Host("Bkp.mdb")), c.bkpStays);
        const testing::Digest after = DigestOf(kBackupPath);
        ASSERT_TRUE(after.contains("Marca"));
        // Each digest row ends with '|'.
        EXPECT_EQ(after.at("Marca"), std::vector<std::string>{"de Bkp.mdb|"});
        EXPECT_FALSE(after.at("Venda").empty());
    }
}

// A Backup.mdb that is there but damaged is newer than Bkp.mdb: it is repaired where the run meets
// its damage, the damaged file kept beside it, and never deleted for Bkp.mdb.
TEST_F(CompactionTest, ADamagedBackupBesideBkpIsRepairedNeverReplacedByBkp) {
    struct Case {
        const char* damage;
        std::function<bool()> done;   // to Backup.mdb, once the older Bkp.mdb is beside it
        std::vector<int> answers;
        const char* box;              // the box that tells of the damage
        const char* marca;            // what table Marca of BACKUP.MDB holds after the run; "" none
    };
    const std::string repaired = "Banco de Dados Danificado !\r\rFavor Executar Novamente !";
    // A Venda leaf damaged mid-run is repaired and asked again; a Status leaf damage is met before
    // any answer; a half-written file is reported with 3343 and left untouched.
    const Case cases[] = {
        {"a leaf of Venda", [] { return dao::testing::DamageLeafOf(Host("Backup.mdb"), "Venda", 0); },
         {forms::mb::Yes, forms::mb::Ok, forms::mb::Yes}, repaired.c_str(), "de Backup.mdb"},
        {"the leaf of Status", [] { return dao::testing::DamageLeafOf(Host("Backup.mdb"), "Status", 0); }, {},
         "Deseja Consolidar Tudo ?", "de Backup.mdb"},
        {"half the file and its first page", [] { HalfWrite(Host("Backup.mdb")); return true; },
         {forms::mb::Ok}, "3343", ""},
    };
    const std::filesystem::path saved = Host("Backup.mdb").string() + ".saved";
    std::filesystem::copy_file(Host("Backup.mdb"), saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Kept damaged copies of the previous case removed, so kept holds only this case's.
        for (const auto& entry : std::filesystem::directory_iterator(Host(""))) {
            if (IsKeptBackup(entry.path())) std::filesystem::remove(entry.path());
        }
        std::filesystem::copy_file(saved, Host("Bkp.mdb"), std::filesystem::copy_options::overwrite_existing);
        // Both files start alike; only Backup.mdb then gets Marca 'de Backup.mdb', so Marca shows
        // whether the result came from Backup.mdb.
        std::filesystem::copy_file(saved, Host("Backup.mdb"), std::filesystem::copy_options::overwrite_existing);
        {
            dao::DBEngine engine;
            dao::Database backup = engine.OpenDatabase(kBackupPath);
            AddTextTable(backup, "Marca", dao::DataType::Text);
            backup.Execute("INSERT INTO Marca ( Texto ) VALUES ('de Backup.mdb')");
            backup.Close();
        }
        // Bkp.mdb's bytes, to show after the run that nothing wrote to it.
        const std::string bkp = ReadAll(Host("Bkp.mdb"));
        ASSERT_TRUE(c.done());
        // Read after the damage, to compare with the kept copy or with the untouched file.
        const std::string damaged = ReadAll(Host("Backup.mdb"));
        Reopen();
        reports_ = 0;
        RunAll(c.answers);

        const std::vector<std::string> texts = Texts();
        // The telling box may come at any position, so all texts are searched.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.find(c.box) != std::string::npos; }))
            << ::testing::PrintToString(texts);
        EXPECT_EQ(ReadAll(Host("Bkp.mdb")), bkp) << "Bkp.mdb is left as it was";
        std::vector<std::string> kept, names;
        for (const auto& entry : std::filesystem::directory_iterator(Host(""))) {
            names.push_back(entry.path().filename().string());
            if (IsKeptBackup(entry.path())) kept.push_back(ReadAll(entry.path()));
        }
        // An empty marca marks the file beyond repair.
        if (*c.marca != '\0') {
            EXPECT_EQ(reports_, 1);
            // Exactly one kept copy, byte for byte the damaged file.
            EXPECT_TRUE(kept == std::vector<std::string>{damaged}) << "the damaged file is kept beside the repaired one: " << ::testing::PrintToString(names);
            const testing::Digest after = DigestOf(kBackupPath);
            ASSERT_TRUE(after.contains("Marca"));
            EXPECT_EQ(after.at("Marca"), std::vector<std::string>{std::string(c.marca) + "|"});
            EXPECT_FALSE(after.at("Venda").empty());
        } else {
            EXPECT_EQ(reports_, 0);
            EXPECT_EQ(ReadAll(Host("Backup.mdb")), damaged) << "a file beyond repair is left as it was";
        }
    }
}

}  // namespace
}  // namespace report::consolidation
