// The repair of a file with damaged pages: the rows a reader can still reach come back with every
// table, index and hidden table; the damaged file is kept beside the repaired one, both with the
// original's permissions; and the reading around failures that the rowid method rests on.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/dao/collation.h"
#include "platform/dao/connection.h"
#include "platform/dao/repair.h"
#include "platform/dao/tests/fixture.h"
#include "platform/win/files.h"

namespace dao::testing {
namespace {
namespace fs = std::filesystem;

// --- Reading around failures --------------------------------------------------------------------

// A table's b-tree as SQLite reads it by rowid: leaves in key order, each holding the rowids up to
// its last row (the last leaf also those above). A read seeks the leaf its first rowid falls in and
// goes on leaf by leaf; it fails on entering a damaged leaf, or at a row whose content is damaged.
struct ModelTable {
    static constexpr int kMaxReads = 5000;
    struct Leaf {
        std::vector<std::int64_t> rows;
        bool damaged = false;
    };
    std::vector<Leaf> leaves;
    std::set<std::int64_t> unreadable;
    std::vector<std::int64_t> handed;
    int reads = 0;

    std::size_t LeafOf(std::int64_t rowid) const {
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            if (rowid <= leaves[i].rows.back()) return i;
        }
        return leaves.size() - 1;
    }

    // False when the row fails; true when it is past the range (`done` then says so). A read down
    // reads the rowids alone: a row whose content is damaged does not stop it, and it hands nothing.
    bool Hand(std::int64_t row, std::int64_t from, std::int64_t to, bool down, std::optional<std::int64_t>& last, bool& done) {
        if (row < from || row > to) {
            done = true;
            return true;
        }
        if (!down && unreadable.contains(row)) return false;
        if (!down) handed.push_back(row);
        last = row;
        return true;
    }

    bool Read(std::int64_t from, std::int64_t to, bool down, std::optional<std::int64_t>& last) {
        if (++reads > kMaxReads) return true;  // a runaway reading ends, and fails the test below
        const auto first = static_cast<std::ptrdiff_t>(LeafOf(down ? to : from));
        const auto count = static_cast<std::ptrdiff_t>(leaves.size());
        for (auto i = first; i >= 0 && i < count; i += down ? -1 : 1) {
            const auto& leaf = leaves[static_cast<std::size_t>(i)];
            if (leaf.damaged) return false;
            bool done = false;
            for (std::size_t k = 0; k < leaf.rows.size() && !done; ++k) {
                const auto row = leaf.rows[down ? leaf.rows.size() - 1 - k : k];
                if ((down ? row > to : row < from)) continue;
                if (!Hand(row, from, to, down, last, done)) return false;
            }
            if (done) return true;
        }
        return true;
    }
};

ModelTable::Leaf Rows(std::int64_t first, std::int64_t last, bool damaged = false, std::int64_t stride = 1) {
    ModelTable::Leaf leaf{{}, damaged};
    for (auto row = first; row <= last; row += stride) leaf.rows.push_back(row);
    return leaf;
}

TEST(ReadAroundFailures, EveryRowOfTheSoundLeavesIsReadOnce) {
    constexpr bool D = true;
    constexpr std::int64_t kFar = std::int64_t{1} << 50;
    struct Case {
        const char* layout;
        std::vector<ModelTable::Leaf> leaves;
        std::set<std::int64_t> unreadable;
    };
    std::vector<Case> cases = {
        {"a damaged leaf in the middle", {Rows(1, 60), Rows(61, 120, D), Rows(121, 180)}, {}},
        {"the first leaf damaged", {Rows(1, 60, D), Rows(61, 120), Rows(121, 180)}, {}},
        {"the last leaf damaged", {Rows(1, 60), Rows(61, 120), Rows(121, 180, D)}, {}},
        {"a sound leaf between two damaged ones",
         {Rows(1, 60), Rows(61, 120, D), Rows(121, 180), Rows(181, 240, D), Rows(241, 300)}, {}},
        {"a lone sound leaf between damaged ones at both ends", {Rows(1, 60, D), Rows(61, 120), Rows(121, 180, D)}, {}},
        {"rowids far apart", {Rows(1, 60), Rows(61, 120, D), Rows(kFar, kFar + 59), Rows(kFar + 60, 2 * kFar, D, kFar / 4),
                              Rows(3 * kFar, 3 * kFar + 600, false, 10)}, {}},
        {"negative rowids", {Rows(-500, -441), Rows(-440, -381, D), Rows(-380, 0), Rows(1, 60, D)}, {}},
        {"rows whose own content is damaged", {Rows(1, 60), Rows(61, 120)}, {1, 75, 76, 120}},
        {"every leaf damaged", {Rows(1, 60, D), Rows(61, 120, D)}, {}},
        {"no damage", {Rows(1, 60), Rows(61, 120)}, {}},
    };
    std::vector<ModelTable::Leaf> alternating;
    for (int i = 0; i < 12; ++i) alternating.push_back(Rows(i * 50 + 1, i * 50 + 50, i % 2 == 0));
    cases.push_back({"sound and damaged leaves alternating", alternating, {}});
    std::vector<ModelTable::Leaf> runs;
    for (int i = 0; i < 22; ++i) runs.push_back(Rows(i * 60 + 1, i * 60 + 60, i != 10 && i != 21));
    cases.push_back({"a sound leaf amid long runs of damaged ones", runs, {}});

    for (const auto& c : cases) {
        ModelTable table{c.leaves, c.unreadable, {}, 0};
        ReadAroundFailures([&](std::int64_t from, std::int64_t to, bool down, std::optional<std::int64_t>& last) {
            return table.Read(from, to, down, last);
        });
        std::multiset<std::int64_t> expected;
        for (const auto& leaf : c.leaves) {
            for (const auto row : leaf.rows) {
                if (!leaf.damaged && !c.unreadable.contains(row)) expected.insert(row);
            }
        }
        EXPECT_EQ(std::multiset<std::int64_t>(table.handed.begin(), table.handed.end()), expected) << c.layout;
        EXPECT_LE(table.reads, ModelTable::kMaxReads) << c.layout;
    }
}

// --- Repairing a store --------------------------------------------------------------------------

constexpr int kSales = 1000;
const win::CivilTime kRepairTime{2026, 12, 13, 5, 42, 0};

// Rows of a bare connection's query, each as its columns joined by '|'.
std::vector<std::string> Query(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {"cannot prepare: " + sql};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(row);
    }
    if (rc != SQLITE_DONE) rows.push_back("failed: " + std::string(sqlite3_errstr(rc)));
    sqlite3_finalize(stmt);
    return rows;
}

std::string Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class RepairTest : public DaoTest {
protected:
    RepairTest() {
        clock_.Freeze(kRepairTime);
        win::InstallClock(&clock_);
    }
    ~RepairTest() override { win::InstallClock(nullptr); }

    fs::path Store() const { return Host("Produto.MDB"); }

    // A store made through the engine (with its hidden tables): Loja, and Venda over several leaf
    // pages with a primary key and an index of a text column.
    void MakeStore() {
        for (const auto& entry : fs::directory_iterator(Host(""))) fs::remove(entry.path());
        Database db = Create("Produto.MDB");
        MakeTable(db, "Loja", {{"CodLoja", DataType::Long, 0}, {"Nome", DataType::Text, 20}});
        for (int i = 1; i <= 3; ++i) AddRow(db, "Loja", {{"CodLoja", Value(i)}, {"Nome", Value("Loja")}});
        TableDef venda = MakeTable(db, "Venda", {{"Numero", DataType::Long, 0}, {"Produto", DataType::Text, 40},
                                                 {"Valor", DataType::Double, 0}});
        AddIndex(venda, "PrimaryKey", {"Numero"}, true, true);
        AddIndex(venda, "Produto", {"Produto"});
        engine_.BeginTrans();
        for (int i = 1; i <= kSales; ++i) {
            AddRow(db, "Venda", {{"Numero", Value(i)}, {"Produto", Value("Código " + std::to_string(i % 37) + " açúcar")},
                                 {"Valor", Value(i * 1.25)}});
        }
        engine_.CommitTrans();
        db.Close();
    }

    struct Raw : RawDb {
        explicit Raw(const fs::path& path) {
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            RegisterJetCollation(db);
        }
    };

    // Adds sales up to `total` in one statement, straight through SQLite (the engine's collation
    // registered for the index of Produto).
    void AddSalesUpTo(int total) const {
        RawDb db;
        ASSERT_EQ(sqlite3_open_v2(Store().c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        RegisterJetCollation(db.db);
        ASSERT_TRUE(db.Exec("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(kSales + 1) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(total) + ") INSERT INTO Venda (Numero, Produto, Valor) SELECT i, 'Código ' || (i % 37) || ' açúcar', "
                            "i * 1.25 FROM n"));
    }

    // Venda's inner pages, its root first.
    std::vector<std::int64_t> VendaInnerPages() const {
        Raw raw(Store());
        std::vector<std::int64_t> pages;
        for (const auto& page : Query(raw.db, "SELECT pageno FROM dbstat WHERE name = 'Venda' AND pagetype = 'internal' ORDER BY path")) {
            pages.push_back(std::stoll(page));
        }
        return pages;
    }

    // Venda's leaf pages in key order.
    std::vector<std::int64_t> VendaLeaves() const {
        Raw raw(Store());
        std::vector<std::int64_t> pages;
        for (const auto& page : Query(raw.db, "SELECT pageno FROM dbstat WHERE name = 'Venda' AND pagetype = 'leaf' ORDER BY path")) {
            pages.push_back(std::stoll(page));
        }
        return pages;
    }

    // Zeroes the first 4 bytes of page `page` of the store on disk.
    void Damage(std::int64_t page) const {
        const auto size = std::stoll(Query(Raw(Store()).db, "PRAGMA page_size").at(0));
        std::fstream file(Store(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((page - 1) * size);
        file.write("\0\0\0\0", 4);
    }

    // The sales a reader of the damaged file reaches by rowid, one read each.
    std::vector<std::string> ReadableSales() const {
        Raw raw(Store());
        std::vector<std::string> rows;
        for (int rowid = 1; rowid <= kSales; ++rowid) {
            const auto row = Query(raw.db, "SELECT rowid, * FROM Venda WHERE rowid = " + std::to_string(rowid));
            if (row.size() == 1 && !row[0].starts_with("failed")) rows.push_back(row[0]);
        }
        return rows;
    }

    // Everything but Venda's rows: the list of objects and the rows of every other table.
    std::vector<std::string> AllButSales() const {
        Raw raw(Store());
        auto all = Query(raw.db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
        for (const auto& table : Query(raw.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'Venda'")) {
            for (const auto& row : Query(raw.db, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) all.push_back(table + ": " + row);
        }
        return all;
    }

    fs::path Kept(int n) const {
        const auto name = DamagedName(Store(), kRepairTime);
        return n == 1 ? name : fs::path(name.string() + "-" + std::to_string(n));
    }

    std::set<std::string> Folder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Host(""))) names.insert(entry.path().filename().string());
        return names;
    }

    win::OffsetClock clock_;
};

TEST_F(RepairTest, TheRowsOfTheSoundPagesComeBackWithEveryIndexAndHiddenTable) {
    std::vector<std::pair<const char*, SalvageMethod>> methods{{"rowids", SalvageMethod::Rowids}};
    if (BuiltSalvageMethods().front() == SalvageMethod::Pages) methods.insert(methods.begin(), {"pages", SalvageMethod::Pages});
    struct Fault {
        const char* where;
        std::vector<std::size_t> leaves;  // indexes into Venda's leaves; npos: the last
    };
    constexpr auto kLast = std::string::npos;
    const Fault damages[] = {
        {"first leaf", {0}}, {"a middle leaf", {2}}, {"last leaf", {kLast}}, {"two leaves with a sound one between", {1, 3}},
    };
    for (const auto& [method, how] : methods) {
        for (const auto& damage : damages) {
            const auto what = std::string(method) + ", " + damage.where;
            MakeStore();
            const auto before = AllButSales();
            const auto leaves = VendaLeaves();
            ASSERT_GE(leaves.size(), 5u) << "the sales must span several leaf pages";
            for (const auto leaf : damage.leaves) Damage(leaves[leaf == kLast ? leaves.size() - 1 : leaf]);
            const auto readable = ReadableSales();
            ASSERT_GT(readable.size(), 0u) << what;
            ASSERT_LT(readable.size(), static_cast<std::size_t>(kSales)) << what << ": the damage reached no row";

            EXPECT_EQ(ErrorNumberOf([&] { RepairFile(Store(), Path("Produto.MDB"), 0, {how}); }), 0) << what;
            Raw repaired(Store());
            EXPECT_EQ(Query(repaired.db, "SELECT rowid, * FROM Venda ORDER BY rowid"), readable) << what;
            EXPECT_EQ(Query(repaired.db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << what;
            EXPECT_LE(VendaLeaves().size(), leaves.size()) << what << ": the rows were not copied in rowid order";
            EXPECT_EQ(AllButSales(), before) << what;
            const auto byProduto = Query(repaired.db, "SELECT name FROM sqlite_master WHERE tbl_name = 'Venda' AND sql LIKE 'CREATE INDEX%'");
            ASSERT_EQ(byProduto.size(), 1u) << what;
            EXPECT_EQ(Query(repaired.db, "SELECT count(*) FROM Venda INDEXED BY \"" + byProduto[0] + "\" WHERE Produto = 'CÓDIGO 3 AÇÚCAR'"),
                      Query(repaired.db, "SELECT count(*) FROM Venda NOT INDEXED WHERE Produto = 'código 3 açúcar'"))
                << what;
            Database db = engine_.OpenDatabase(Path("Produto.MDB"));
            EXPECT_EQ(db.TableDefs().Item("Venda").RecordCount(), static_cast<long>(readable.size())) << what;
            EXPECT_EQ(db.TableDefs().Item("Venda").Indexes().Count(), 2) << what;
        }
    }
}

TEST_F(RepairTest, TheDamagedFileIsKeptBesideTheRepairedOneAndBothKeepTheOriginalsMode) {
    for (const mode_t mode : {0600, 0660, 0644}) {
        MakeStore();
        ASSERT_EQ(::chmod(Store().c_str(), mode), 0);
        Damage(VendaLeaves().at(1));
        const std::string journal("\0\0\0\0 a journal of the damaged file", 34);
        std::ofstream(Host("Produto.MDB-journal"), std::ios::binary) << journal;
        std::ofstream(Host("Produto.MDB.repair"), std::ios::binary) << "another station's file";
        const auto damaged = Bytes(Store());

        EXPECT_EQ(ErrorNumberOf([&] { engine_.RepairDatabase(Path("Produto.MDB")); }), 0) << mode;
        EXPECT_EQ(ModeOf(Store()), mode);
        EXPECT_EQ(Bytes(Kept(1)), damaged) << mode;
        EXPECT_EQ(ModeOf(Kept(1)), mode);
        EXPECT_EQ(Bytes(Kept(1).string() + "-journal"), journal) << mode << ": the journal goes with its file";
        EXPECT_EQ(Bytes(Host("Produto.MDB.repair")), "another station's file") << mode;
        const std::set<std::string> expected{"Produto.MDB", Kept(1).filename().string(),
                                             Kept(1).filename().string() + "-journal", "Produto.MDB.repair"};
        EXPECT_EQ(Folder(), expected) << mode << ": a journal beside the repaired file or a temporary file left";

        // A later repair in the same second keeps both damaged files.
        Damage(VendaLeaves().at(2));
        const auto damagedAgain = Bytes(Store());
        EXPECT_EQ(ErrorNumberOf([&] { engine_.RepairDatabase(Path("Produto.MDB")); }), 0) << mode;
        EXPECT_EQ(Bytes(Kept(1)), damaged) << mode;
        EXPECT_EQ(Bytes(Kept(2)), damagedAgain) << mode;
        EXPECT_EQ(ModeOf(Kept(2)), mode);
        EXPECT_EQ(ModeOf(Store()), mode);
        EXPECT_EQ(Kept(2).filename().string(), "Produto.MDB.damaged-2026-12-13T05-42-00-2");
    }
}

// A damaged root or inner page of a table leaves its leaves whole but tied to no table, and a damaged
// header leaves SQLite refusing the file: the page-level recovery still reads every row of the sound
// leaves, and each goes back into its own table, with its rowid.
TEST_F(RepairTest, TheRowsOfSoundLeavesBelowADamagedInnerPageOrHeaderGoBackIntoTheirTable) {
    if (BuiltSalvageMethods().front() != SalvageMethod::Pages) {
        GTEST_SKIP() << "this build's SQLite has no page-level recovery: reading by rowid loses the rows below a damaged "
                        "inner page, and a file whose header is damaged cannot be read";
    }
    struct Case {
        const char* damage;
        int sales;
        std::function<void()> done;
    };
    const Case cases[] = {
        {"Venda's root page", kSales, [&] { Damage(VendaInnerPages().at(0)); }},
        {"an inner page below Venda's root", 60000, [&] {
             const auto inner = VendaInnerPages();
             ASSERT_GE(inner.size(), 3u) << "Venda must be three levels deep";
             Damage(inner.at(1));
         }},
        {"the first 100 bytes of the file", kSales, [&] {
             std::fstream file(Store(), std::ios::in | std::ios::out | std::ios::binary);
             file.write(std::string(100, '\0').data(), 100);
         }},
    };
    for (const auto& c : cases) {
        MakeStore();
        if (c.sales > kSales) AddSalesUpTo(c.sales);
        const auto sales = Query(Raw(Store()).db, "SELECT rowid, * FROM Venda ORDER BY rowid");
        ASSERT_EQ(sales.size(), static_cast<std::size_t>(c.sales)) << c.damage;
        const auto before = AllButSales();
        c.done();
        const auto damaged = Query(Raw(Store()).db, "SELECT count(*) FROM Venda NOT INDEXED");
        ASSERT_TRUE(damaged.empty() || !damaged.back().starts_with(std::to_string(c.sales))) << c.damage << ": nothing was damaged";

        RepairOutcome outcome;
        EXPECT_EQ(ErrorNumberOf([&] { outcome = RepairDatabaseOf(engine_, Path("Produto.MDB")); }), 0) << c.damage;
        Raw repaired(Store());
        EXPECT_EQ(Query(repaired.db, "SELECT rowid, * FROM Venda ORDER BY rowid"), sales) << c.damage;
        EXPECT_EQ(Query(repaired.db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << c.damage;
        EXPECT_EQ(AllButSales(), before) << c.damage;
        EXPECT_TRUE(outcome.rebuilt) << c.damage;
        EXPECT_EQ(outcome.rowsKept, c.sales + 3) << c.damage << ": the sales and the three stores";
        EXPECT_EQ(outcome.rowsUnplaced, 0) << c.damage;
        Database db = engine_.OpenDatabase(Path("Produto.MDB"));
        EXPECT_EQ(db.TableDefs().Item("Venda").RecordCount(), c.sales) << c.damage;
    }
}

// The drive fills while the rebuilt file is written (a limit on the size of the files the process
// writes, which needs no rights): the repair fails, and the damaged file is left as it was, alone.
TEST_F(RepairTest, ARebuildThatMeetsAFullDriveLeavesTheFileAsItWas) {
    std::vector<std::pair<const char*, SalvageMethod>> methods{{"rowids", SalvageMethod::Rowids}};
    if (BuiltSalvageMethods().front() == SalvageMethod::Pages) methods.insert(methods.begin(), {"pages", SalvageMethod::Pages});
    for (const auto& [method, how] : methods) {
        MakeStore();
        Damage(VendaLeaves().at(1));
        const auto bytes = Bytes(Store());
        const auto folder = Folder();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            win::IgnoreFileSizeSignal();  // a write past the limit then fails as on a full drive
            const rlimit limit{bytes.size() / 2, bytes.size() / 2};
            const long number = setrlimit(RLIMIT_FSIZE, &limit) != 0
                                    ? -1
                                    : ErrorNumberOf([&] { RepairFile(Store(), Path("Produto.MDB"), 0, {how}); });
            _exit(number == 3343 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << method << ": the repair did not fail with 3343";
        EXPECT_EQ(Bytes(Store()), bytes) << method;
        EXPECT_EQ(Folder(), folder) << method;
    }
}

// A file whose list of tables cannot be read cannot be rebuilt: it is left as it was, alone.
TEST_F(RepairTest, AFileThatCannotBeRebuiltIsLeftAsItWas) {
    MakeStore();
    {
        std::fstream file(Store(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);  // the header of the page that lists the tables
        file.write("\0\0\0\0", 4);
    }
    const auto bytes = Bytes(Store());
    const auto folder = Folder();
    EXPECT_EQ(ErrorNumberOf([&] { engine_.RepairDatabase(Path("Produto.MDB")); }), 3343);
    EXPECT_EQ(Bytes(Store()), bytes);
    EXPECT_EQ(Folder(), folder);
}

}  // namespace
}  // namespace dao::testing
