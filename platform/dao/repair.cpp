// RepairFile: the rebuild of a damaged file from what can still be read of it, the keeping of the
// damaged file, and the rename that puts the rebuilt file in its place.
#include "platform/dao/repair.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Defined to 1 by the build when its SQLite carries the page-level recovery.
#ifndef ZM_SQLITE_RECOVER
#define ZM_SQLITE_RECOVER 0
#endif
#if ZM_SQLITE_RECOVER
#include <sqlite3recover.h>
#endif

#include "platform/dao/collation.h"
#include "platform/dao/connection.h"
#include "platform/dao/lost_rows.h"
#include "platform/dao/statement.h"
#include "platform/win/atomic_write.h"

namespace dao {
namespace fs = std::filesystem;
namespace {

// Whether the file reads as sound. A file another process keeps locked past the busy timeout
// raises the lock's number (3187), never 3343: a lock is no damage.
bool IntegrityCheck(RawDb& source, std::string_view name) {
    Statement check(source.db, "PRAGMA integrity_check");
    const int rc = check.StepCode();
    if (rc == SQLITE_ROW) return check.Text(0) == "ok";
    if ((sqlite3_extended_errcode(source.db) & 0xFF) == SQLITE_BUSY) RaiseSqlite(source.db, Operation::Read, name);
    return false;
}

// "table Venda", "index Venda_Data"... for every object a file lists but SQLite's own (SQLite makes
// those itself); nothing when the list cannot be read.
std::optional<std::set<std::string>> SchemaNames(sqlite3* db) {
    Statement names(db, "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    std::set<std::string> found;
    int rc;
    while ((rc = names.StepCode()) == SQLITE_ROW) found.insert(names.Text(0));
    if (rc != SQLITE_DONE) return std::nullopt;
    return found;
}

// Marks a rebuilt copy as the engine's and tells whether it is whole: its pages read as sound and
// it lists every table, index, view and trigger `wanted` names (or, when the damaged file's list
// could not be read, the engine's catalogue, which tells the engine's file from any other). A repair never puts anything less in place of the file it
// was given. The indexes were built from the copied rows, so the quick check, which leaves out the
// comparison of each index with its table (most of a full check's time), is enough.
bool SoundAndWhole(const fs::path& rebuilt, const std::optional<std::set<std::string>>& wanted) {
    RawDb copy;
    if (sqlite3_open_v2(rebuilt.c_str(), &copy.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        !MarkEngineFile(copy.db)) {
        return false;
    }
    RegisterJetCollation(copy.db);
    Statement check(copy.db, "PRAGMA quick_check");
    if (check.StepCode() != SQLITE_ROW || check.Text(0) != "ok") return false;
    const auto made = SchemaNames(copy.db);
    if (!made) return false;
    if (!wanted) return made->contains("table zmsys_db");
    return std::includes(made->begin(), made->end(), wanted->begin(), wanted->end());
}

// Makes `path` a new empty file with the bits and group of `like` (the damaged file) before its
// first byte: the rows of a file kept private are never readable by others while they are rebuilt.
bool CreateLike(const fs::path& like, const fs::path& path) {
    const int fd = win::CreateLike(like, path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

fs::path JournalOf(const fs::path& file) {
    auto journal = file;
    journal += "-journal";
    return journal;
}

// The rebuilt file and its journal are removed on every way out, unless the file was put in place.
class TemporaryFile {
public:
    // `path` will be a copy of `original`, whose bits and group it is created with.
    TemporaryFile(fs::path path, fs::path original) : path_(std::move(path)), original_(std::move(original)) {}
    ~TemporaryFile() { Remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const fs::path& Path() const { return path_; }
    const fs::path& Original() const { return original_; }
    void Remove() const {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(JournalOf(path_), ec);
    }

private:
    fs::path path_;
    fs::path original_;
};

// --- Rows by rowid ranges -----------------------------------------------------------------------

// Copies the rows of one table of the damaged file into the same table of the rebuilt one.
class TableCopy {
public:
    TableCopy(sqlite3* source, sqlite3* copy, std::string table) : source_(source), copy_(copy), table_(std::move(table)) {}

    // Copies every row of the table that can be read, with its rowid; false when the rebuilt file
    // refused a row for another reason than its constraints (a full disk, an I/O error).
    bool Run() {
        Statement up(source_, "SELECT rowid, * FROM main." + QuoteName(table_) + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
        Statement down(source_, "SELECT rowid FROM main." + QuoteName(table_) + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid DESC");
        if (up.Ok() && down.Ok()) {
            ReadAroundFailures([&](std::int64_t from, std::int64_t to, bool descending, std::optional<std::int64_t>& last) {
                return failed_ || Read(descending ? down : up, !descending, from, to, last);
            });
            return !failed_;
        }
        // A table without rowids is read in its stored order, up to its first failure.
        Statement all(source_, "SELECT * FROM main." + QuoteName(table_));
        while (!failed_ && all.StepCode() == SQLITE_ROW && (insert_ || PrepareInsert(all.Handle(), false))) Put(all.Handle());
        return !failed_;
    }

private:
    // The insert of one row, made from the columns of the first row read.
    bool PrepareInsert(sqlite3_stmt* read, bool withRowid) {
        const int n = sqlite3_column_count(read);
        std::string names, values;
        for (int i = 0; i < n; ++i) {
            names += i ? "," : "";
            names += i == 0 && withRowid ? std::string("rowid") : QuoteName(sqlite3_column_name(read, i));
            values += i ? ",?" : "?";
        }
        insert_.emplace(copy_, "INSERT INTO main." + QuoteName(table_) + "(" + names + ") VALUES(" + values + ")");
        return insert_->Ok();
    }

    // Reads the rows of [from, to] in the order of `read`, copying them when `copy` says so; false
    // when a failure ended the reading. `last` is the rowid of the last row read.
    bool Read(Statement& read, bool copy, std::int64_t from, std::int64_t to, std::optional<std::int64_t>& last) {
        read.BindInt(1, from);
        read.BindInt(2, to);
        int rc = SQLITE_DONE;
        while (!failed_ && (rc = read.StepCode()) == SQLITE_ROW) {
            if (copy && !insert_ && !PrepareInsert(read.Handle(), true)) break;
            if (copy) Put(read.Handle());
            last = sqlite3_column_int64(read.Handle(), 0);
        }
        read.Reset();
        return rc == SQLITE_DONE;
    }

    void Put(sqlite3_stmt* row) {
        const int n = sqlite3_column_count(row);
        for (int i = 0; i < n; ++i) sqlite3_bind_value(insert_->Handle(), i + 1, sqlite3_column_value(row, i));
        // A row the rebuilt table's constraints refuse is left out, as an unreadable one is.
        const int rc = insert_->StepCode();
        failed_ = rc != SQLITE_DONE && (rc & 0xFF) != SQLITE_CONSTRAINT;
        insert_->Reset();
    }

    sqlite3* source_;
    sqlite3* copy_;
    std::string table_;
    std::optional<Statement> insert_;
    bool failed_ = false;
};

struct SchemaObject {
    std::string type, name, sql;
};

// The objects a file lists: its tables first, in the order they were made (the autoincrement
// counters last, so that the copied counters replace those the copied rows set), then its indexes,
// views and triggers, made after the rows so that they are built from them and no trigger fires
// while the rows are copied. Nothing when the list cannot be read.
std::optional<std::vector<SchemaObject>> ReadSchema(sqlite3* db) {
    Statement schema(db, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type = 'table' DESC, name = 'sqlite_sequence', rowid");
    std::vector<SchemaObject> objects;
    int rc;
    while ((rc = schema.StepCode()) == SQLITE_ROW) objects.push_back({schema.Text(0), schema.Text(1), schema.Text(2)});
    if (rc != SQLITE_DONE) return std::nullopt;
    return objects;
}

bool TableExists(sqlite3* db, const std::string& table) {
    return Statement(db, "SELECT 1 FROM main." + QuoteName(table) + " LIMIT 0").Ok();
}

// The settings of the damaged file's header that the rebuilt file takes over (its mark is written
// when the copy is checked).
bool CopySettings(sqlite3* source, RawDb& copy) {
    for (const char* pragma : {"page_size", "auto_vacuum", "encoding", "user_version"}) {
        Statement value(source, std::string("PRAGMA main.") + pragma);
        if (value.StepCode() != SQLITE_ROW || !copy.Exec(std::string("PRAGMA ") + pragma + " = " + QuoteText(value.Text(0)))) {
            return false;
        }
    }
    return true;
}

// Rebuilds `target` (an empty file) from the tables `source` lists, each read by rowid ranges.
// SQLite's own tables are made by SQLite; of those, the autoincrement counters are copied.
bool SalvageRowids(sqlite3* source, const fs::path& target) {
    const auto objects = ReadSchema(source);
    RawDb copy;
    if (!objects || sqlite3_open_v2(target.c_str(), &copy.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    RegisterJetCollation(copy.db);
    // No journal: the file is new and is removed if anything fails; it is synced before the rename.
    if (!CopySettings(source, copy) || !copy.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN")) return false;
    for (const auto& object : *objects) {
        const bool own = object.name.starts_with("sqlite_");
        if (!own && !copy.Exec(object.sql)) continue;
        if (object.type != "table" || !TableExists(copy.db, object.name)) continue;
        if (object.name == "sqlite_sequence") copy.Exec("DELETE FROM main.sqlite_sequence");
        if (!TableCopy(source, copy.db, object.name).Run()) return false;
    }
    return copy.Exec("COMMIT");
}

// --- Rows by pages ------------------------------------------------------------------------------

#if ZM_SQLITE_RECOVER
int InstallJetText(sqlite3* db, char**, const sqlite3_api_routines*) { return RegisterJetCollation(db); }

// SQLite's recovery opens the rebuilt file itself. While one runs, every connection the process
// opens gets JETTEXT, so that the indexes of text columns are built in the order they were declared
// with (the recovery leaves out an index whose collation its connection lacks).
class JetTextOnNewConnections {
public:
    JetTextOnNewConnections() {
        const std::lock_guard lock(mutex_);
        if (users_++ == 0) sqlite3_auto_extension(reinterpret_cast<void (*)()>(&InstallJetText));
    }
    ~JetTextOnNewConnections() {
        const std::lock_guard lock(mutex_);
        if (--users_ == 0) sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&InstallJetText));
    }
    JetTextOnNewConnections(const JetTextOnNewConnections&) = delete;
    JetTextOnNewConnections& operator=(const JetTextOnNewConnections&) = delete;

private:
    static inline std::mutex mutex_;
    static inline int users_ = 0;
};

// The table the recovery gathers the rows of pages it cannot tie to a table in: a name the engine
// never gives a table (the recovery adds "_0", "_1"... should the file hold one).
constexpr char kLostTable[] = "zm_repair_lost";

// The tables of `source` a full reading of fails (a damaged page anywhere in their b-tree); every
// table when the list of tables cannot be read.
std::optional<std::set<std::string>> UnreadableTables(sqlite3* source) {
    const auto objects = ReadSchema(source);
    if (!objects) return std::nullopt;
    std::set<std::string> damaged;
    for (const auto& object : *objects) {
        if (object.type != "table" || object.name.starts_with("sqlite_")) continue;
        Statement count(source, "SELECT count(*) FROM main." + QuoteName(object.name) + " NOT INDEXED");
        if (!count.Ok() || count.StepCode() != SQLITE_ROW) damaged.insert(object.name);
    }
    return damaged;
}

// Puts the rows the recovery could not tie to a table back into the damaged tables they fit.
bool PlaceLost(const fs::path& target, const std::optional<std::set<std::string>>& damaged, LostRows& lost) {
    RawDb copy;
    if (sqlite3_open_v2(target.c_str(), &copy.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    RegisterJetCollation(copy.db);
    const auto tables = SchemaNames(copy.db);
    if (!tables) return false;
    std::set<std::string> candidates;
    std::vector<std::string> found;
    for (const auto& entry : *tables) {
        if (!entry.starts_with("table ")) continue;
        const std::string name = entry.substr(std::string_view("table ").size());
        const bool listed = damaged && damaged->contains(name);
        if (name.starts_with(kLostTable) && !listed) {
            found.push_back(name);
        } else if (!damaged || listed) {
            candidates.insert(name);
        }
    }
    if (found.empty()) return true;
    // No journal: the file is new and is removed if anything fails; it is synced before the rename.
    if (!copy.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN")) return false;
    for (const auto& table : found) {
        const auto rows = PlaceLostRows(copy.db, table, candidates);
        lost.placed += rows.placed;
        lost.unplaced += rows.unplaced;
    }
    return copy.Exec("COMMIT");
}

// Rebuilds `target` from every page of `source` that holds rows, the rowids kept; the rows of pages
// below a damaged inner page of a table go back into it where they can be told apart.
bool SalvagePages(sqlite3* source, const fs::path& target, LostRows& lost) {
    const auto damaged = UnreadableTables(source);
    {
        const JetTextOnNewConnections jetText;
        sqlite3_recover* recover = sqlite3_recover_init(source, "main", target.c_str());
        if (recover == nullptr) return false;
        sqlite3_recover_config(recover, SQLITE_RECOVER_LOST_AND_FOUND, const_cast<char*>(kLostTable));
        sqlite3_recover_run(recover);
        if (sqlite3_recover_finish(recover) != SQLITE_OK) return false;
    }
    return PlaceLost(target, damaged, lost);
}
#else
bool SalvagePages(sqlite3*, const fs::path&, LostRows&) { return false; }
#endif

// --- The repair ---------------------------------------------------------------------------------

// Rebuilds the damaged file into `rebuilt` by the first of `methods` that makes a whole file;
// `unplaced` counts the rows read that no table took.
bool Rebuild(sqlite3* source, const TemporaryFile& rebuilt, const std::vector<SalvageMethod>& methods, std::int64_t& unplaced) {
    const auto wanted = SchemaNames(source);
    for (const auto next : methods) {
        rebuilt.Remove();
        if (!CreateLike(rebuilt.Original(), rebuilt.Path())) return false;
        LostRows lost;
        const bool made = next == SalvageMethod::Pages ? SalvagePages(source, rebuilt.Path(), lost) : SalvageRowids(source, rebuilt.Path());
        unplaced = lost.unplaced;
        if (made && SoundAndWhole(rebuilt.Path(), wanted)) return true;
    }
    return false;
}

// The rows of the tables of a rebuilt file, SQLite's and the engine's hidden tables left out.
std::int64_t RowsOf(const fs::path& file) {
    RawDb db;
    if (sqlite3_open_v2(file.c_str(), &db.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 0;
    Statement tables(db.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                            "AND name NOT LIKE 'zmsys\\_%' ESCAPE '\\'");
    std::int64_t rows = 0;
    while (tables.StepCode() == SQLITE_ROW) {
        Statement count(db.db, "SELECT count(*) FROM main." + QuoteName(tables.Text(0)));
        if (count.StepCode() == SQLITE_ROW) rows += count.Int(0);
    }
    return rows;
}

bool SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Gives the damaged file `kept` as a second name: a hard link (the file itself, with its bits and
// group), or a copy with the same bits where the file system has no links. Never replaces a file.
bool KeepAs(const fs::path& host, const fs::path& kept, bool& taken) {
    taken = false;
    if (::link(host.c_str(), kept.c_str()) == 0) return true;
    if (errno == EEXIST) return !(taken = true);
    std::error_code ec;
    if (!fs::copy_file(host, kept, fs::copy_options::none, ec)) {
        taken = ec == std::errc::file_exists;
        return false;
    }
    if (win::KeepModeOf(host, kept) && SyncFile(kept)) return true;
    fs::remove(kept, ec);
    return false;
}

// Keeps the damaged file beside itself under its dated name, with the journal left beside it.
std::optional<fs::path> KeepDamaged(const fs::path& host) {
    const auto base = DamagedName(host, win::SystemClock().Now());
    for (int n = 1; n < 10000; ++n) {
        const fs::path kept = n == 1 ? base : fs::path(base.string() + "-" + std::to_string(n));
        bool taken = false;
        if (KeepAs(host, kept, taken)) {
            std::error_code ec;
            if (fs::exists(JournalOf(host), ec)) fs::rename(JournalOf(host), JournalOf(kept), ec);
            if (ec) fs::remove(JournalOf(host), ec);
            return kept;
        }
        if (!taken) break;
    }
    return std::nullopt;
}

// The file reads as sound (again): the mark a statement that met its damage left goes.
void ForgetDamage(const fs::path& host) {
    std::error_code ec;
    fs::remove(DamageMarkPath(host), ec);
}

// Undoes KeepDamaged when the rebuilt file could not be put in place.
void ForgetKept(const fs::path& host, const fs::path& kept) {
    std::error_code ec;
    if (fs::exists(JournalOf(kept), ec)) fs::rename(JournalOf(kept), JournalOf(host), ec);
    fs::remove(kept, ec);
}

// --- Reading around failures -------------------------------------------------------------------

struct RowidRange {
    std::int64_t from, to;
};
using RowidRanges = std::vector<RowidRange>;

// Queues the rowids strictly between `below` and `above`.
void QueueBetween(RowidRanges& pending, std::int64_t below, std::int64_t above) {
    if (below < above && static_cast<std::uint64_t>(above) - static_cast<std::uint64_t>(below) >= 2) {
        pending.push_back({below + 1, above - 1});
    }
}

// Between `from` and `to`, where a copy up from `from` and a read down from `to` both fail at
// once, looks for rows further in: starts at distances doubling from each end, then, in a range
// of up to kEveryStart rowids, every rowid in turn. The first start that reaches rows splits the
// range; what is left of it is queued, the upper parts first.
void FindReadableStart(const RowidRangeRead& read, std::int64_t from, std::int64_t to, RowidRanges& pending) {
    const auto upFrom = [&](std::int64_t start, bool triedBelow) {
        std::optional<std::int64_t> reached;
        const bool whole = read(start, to, false, reached);
        if (!reached && !whole) return false;
        if (reached && !whole) QueueBetween(pending, *reached, to);
        if (!triedBelow) QueueBetween(pending, from, start);
        return true;
    };
    const auto downFrom = [&](std::int64_t end) {
        std::optional<std::int64_t> reached;
        const bool whole = read(from, end, true, reached);
        if (!reached && !whole) return false;
        QueueBetween(pending, end, to);
        if (reached) pending.push_back({*reached, end});
        if (reached && !whole) QueueBetween(pending, from, *reached);
        return true;
    };
    constexpr std::uint64_t kEveryStart = 1 << 16;
    const auto width = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    const auto at = [from](std::uint64_t offset) { return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + offset); };
    bool found = false;
    for (std::uint64_t step = 1; step < width && !found; step = step > width / 2 ? width : step * 2) {
        found = upFrom(at(step), false) || downFrom(at(width - step));
    }
    for (std::uint64_t offset = 1; !found && offset < width && width <= kEveryStart; ++offset) found = upFrom(at(offset), true);
}

}  // namespace

std::vector<SalvageMethod> BuiltSalvageMethods() {
    if (ZM_SQLITE_RECOVER) return {SalvageMethod::Pages, SalvageMethod::Rowids};
    return {SalvageMethod::Rowids};
}

fs::path DamagedName(const fs::path& host, const win::CivilTime& when) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d-%02d-%02d", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    auto name = host.filename().string() + ".damaged-" + stamp;
    return host.parent_path() / name;
}

RepairOutcome RepairFile(const fs::path& host, std::string_view windowsPath, int busyTimeoutMs, const std::vector<SalvageMethod>& methods) {
    win::RemoveAbandonedTemporaries(host, "repair");   // a store-sized copy a killed repair left
    const TemporaryFile rebuilt(win::TemporaryBeside(host, "repair"), host);
    RepairOutcome outcome{true, 0, 0};
    {
        RawDb source;
        if (sqlite3_open_v2(host.c_str(), &source.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            RaiseJet(jet::DatabaseNotRecognised, windowsPath);
        }
        RegisterJetCollation(source.db);
        sqlite3_extended_result_codes(source.db, 1);
        sqlite3_busy_timeout(source.db, busyTimeoutMs);
        if (IntegrityCheck(source, windowsPath)) {
            ForgetDamage(host);
            return {};
        }
        if (!Rebuild(source.db, rebuilt, methods, outcome.rowsUnplaced)) RaiseJet(jet::DatabaseNotRecognised, windowsPath);
    }
    const auto kept = KeepDamaged(host);
    if (!kept) RaiseJet(jet::DiskError);
    if (!win::ReplaceByRename(rebuilt.Path(), host)) {
        ForgetKept(host, *kept);
        RaiseJet(jet::DiskError);
    }
    ForgetDamage(host);
    outcome.rowsKept = RowsOf(host);
    return outcome;
}

void ReadAroundFailures(const RowidRangeRead& read) {
    // Rowids are most often counted from 1: the ranges below and above it are read apart, so that
    // the first starts tried after a failure lie next to the rows. The ranges below are taken first
    // (the stack's top), so that the rows go into the copy mostly in rowid order.
    RowidRanges pending{{1, std::numeric_limits<std::int64_t>::max()}, {std::numeric_limits<std::int64_t>::min(), 0}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        std::optional<std::int64_t> last;
        if (read(from, to, false, last) || (last && *last >= to)) continue;
        if (last) from = *last + 1;
        // The copy failed at the first row from `from` up, or at the page it lies on.
        last.reset();
        if (read(from, to, true, last)) {
            // Read down without failure: that row alone fails (a part of it kept on a damaged page).
            if (last && *last < to) pending.push_back({*last + 1, to});
            continue;
        }
        if (last) {
            pending.push_back({*last, to});  // the rows read down from `to` are copied on their own
            to = *last - 1;
        }
        if (from < to) FindReadableStart(read, from, to, pending);
    }
}

}  // namespace dao
