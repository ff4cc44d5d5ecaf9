// fault_recovery_bench [--work DIR] [--megabytes M] [--rounds R]
//
// What recovering from a fault costs on a large store, in one run:
//   repair      a store of M megabytes (default 1100) with the first 4 bytes of one leaf page of
//               its big table zeroed is repaired by DBEngine::RepairDatabase: its time, and the
//               rows the repaired table holds of the rows still readable in the damaged file (counted
//               apart, by a read of every rowid of the damaged file, each on its own);
//   compaction  the sound store compacted as the consolidation compacts BACKUP.MDB, the earlier
//               way (renamed to Bkp.mdb, copied by VACUUM INTO straight into the file's own name,
//               then marked, nothing else synced) beside the way that cannot leave a half-written
//               file (copied under a temporary name beside it by DBEngine::CompactDatabase, which
//               marks and syncs the copy, then the file renamed to Bkp.mdb and the copy renamed to
//               its name, the folder synced). R rounds (default 3), the two ways taking turns at
//               going first; the best and the median of each are printed side by side, with the
//               goal: the atomic way costs at most 10% more.
// The store is built once under DIR (default: the temporary folder's zm-fault-recovery-bench) and
// reused by later runs.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/dao.h"
#include "platform/win/atomic_write.h"
#include "platform/win/error.h"
#include "platform/win/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "C:\\BENCH";
constexpr int kRowBytes = 900;

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(sql.substr(0, 60) + ": " + message);
    }
}

// An SQLite handle closed at the end of its scope.
class Handle {
public:
    Handle(const fs::path& file, int flags) {
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
    }
    ~Handle() { sqlite3_close_v2(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Windows(const std::string& name) { return std::string(kFolder) + "\\" + name; }
fs::path Host(const std::string& name) { return win::HostPath(Windows(name)); }

// The store: an engine file whose table Venda holds rows of about kRowBytes bytes, `megabytes` in all.
void BuildStore(const fs::path& store, long megabytes) {
    if (fs::exists(store) && fs::file_size(store) >= static_cast<std::uintmax_t>(megabytes) * 1000000) return;
    std::printf("building a store of %ld MB (once)...\n", megabytes);
    fs::remove(store);
    dao::DBEngine().CreateDatabase(Windows("Store.mdb")).Close();
    Handle db(store, SQLITE_OPEN_READWRITE);
    const long rows = megabytes * 1000000 / (kRowBytes + 40);
    Exec(db.get(), "CREATE TABLE Venda (Numero INTEGER PRIMARY KEY, Loja INTEGER, Texto TEXT)");
    Exec(db.get(), "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(rows) + ") INSERT INTO Venda SELECT i, i % 133, printf('%0" +
                       std::to_string(kRowBytes) + "d', i) FROM n; COMMIT");
    Exec(db.get(), "CREATE INDEX LojaVenda ON Venda (Loja)");
}

long Count(const fs::path& file) {
    Handle db(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM Venda", -1, &statement, nullptr);
    const long rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return rows;
}

// The rows of Venda that can be read from `file`, each by its own rowid (1 .. last).
long ReadableRows(const fs::path& file, long last) {
    Handle db(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT Texto FROM Venda WHERE Numero = ?", -1, &statement, nullptr);
    long readable = 0;
    for (long id = 1; id <= last; ++id) {
        sqlite3_bind_int64(statement, 1, id);
        readable += sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return readable;
}

// A leaf page of Venda about a third into the file (its rows fill the file in rowid order before
// the index): the first page from there whose b-tree page type is a table leaf (13).
long LeafPage(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const long pages = static_cast<long>(fs::file_size(file) / 4096);
    for (long page = pages / 3; page < pages; ++page) {
        in.seekg(static_cast<std::streamoff>(page - 1) * 4096);
        if (in.get() == 13) return page;
    }
    throw std::runtime_error("no leaf page of Venda");
}

void Damage(const fs::path& file, long page) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(page - 1) * 4096);
    out.write("\0\0\0\0", 4);
}

void Repair(const fs::path& store, long rows) {
    const fs::path damaged = Host("Damaged.mdb");
    fs::remove(damaged);
    fs::copy_file(store, damaged);
    const long page = LeafPage(damaged);
    Damage(damaged, page);
    ::sync();
    const long readable = ReadableRows(damaged, rows);
    dao::DBEngine engine;
    const double seconds = Seconds([&] { engine.RepairDatabase(Windows("Damaged.mdb")); });
    const long kept = Count(damaged);
    std::printf("repair of a %.0f MB store, page %ld damaged: %.2f s; rows kept %ld of %ld readable (%ld in all)\n",
                static_cast<double>(fs::file_size(store)) / 1e6, page, seconds, kept, readable, rows);
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
        if (entry.path().filename().string().starts_with("Damaged.mdb")) fs::remove(entry.path());
    }
}

// The earlier compaction: the file renamed away, the copy written in its place, then marked.
void CompactInPlace(const fs::path& backup, const fs::path& bkp) {
    fs::remove(bkp);
    fs::rename(backup, bkp);
    {
        Handle from(bkp, SQLITE_OPEN_READONLY);
        Exec(from.get(), "VACUUM INTO '" + backup.string() + "'");
    }
    Handle copy(backup, SQLITE_OPEN_READWRITE);
    if (!dao::MarkEngineFile(copy.get())) throw std::runtime_error("cannot mark");
}

// The atomic compaction, as the consolidation run does it.
void CompactAtomically(const fs::path& backup, const fs::path& bkp) {
    fs::remove(bkp);
    const fs::path copy = win::TemporaryBeside(backup, "compact");
    dao::DBEngine().CompactDatabase(win::WindowsPath(backup), win::WindowsPath(copy));
    fs::rename(backup, bkp);
    if (!win::ReplaceByRename(copy, backup)) throw std::runtime_error("cannot rename the copy");
}

struct Times {
    std::vector<double> seconds;
    double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void Compaction(const fs::path& store, int rounds) {
    const fs::path backup = Host("Backup.mdb"), bkp = Host("Bkp.mdb");
    Times before, after;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool atomic = (round + turn) % 2 == 1;
            fs::remove(backup);
            fs::copy_file(store, backup);
            ::sync();
            const double seconds = Seconds([&] { atomic ? CompactAtomically(backup, bkp) : CompactInPlace(backup, bkp); });
            (atomic ? after : before).seconds.push_back(seconds);
        }
    }
    fs::remove(backup);
    fs::remove(bkp);
    const double cost = after.Median() / before.Median() - 1;
    std::printf("compaction of a %.0f MB file, %d rounds   before (in place)   after (atomic)\n",
                static_cast<double>(fs::file_size(store)) / 1e6, rounds);
    std::printf("  best                                %8.2f s          %8.2f s\n", before.Best(), after.Best());
    std::printf("  median                              %8.2f s          %8.2f s\n", before.Median(), after.Median());
    std::printf("  the atomic compaction costs %+.1f%% (goal: at most +10%%): %s\n", cost * 100,
                cost <= 0.10 ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    fs::path work = fs::temp_directory_path() / "zm-fault-recovery-bench";
    long megabytes = 1100;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--work") work = argv[i + 1];
        else if (option == "--megabytes") megabytes = std::atol(argv[i + 1]);
        else if (option == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        fs::create_directories(work / "drives" / "c" / "BENCH");
        win::SetMachineRoot(work);
        const fs::path store = Host("Store.mdb");
        BuildStore(store, megabytes);
        Repair(store, Count(store));
        Compaction(store, rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fault_recovery_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
