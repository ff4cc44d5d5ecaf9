// DBEngine, Workspace and Database: opening, creating, repairing and compacting files, passwords
// and the workspace transaction.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/dao/catalog.h"
#include "platform/dao/collation.h"
#include "platform/dao/model.h"
#include "platform/dao/repair.h"
#include "platform/dao/store_lock.h"
#include "platform/win/atomic_write.h"
#include "platform/win/paths.h"

namespace dao {
namespace fs = std::filesystem;
namespace {

std::string Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

fs::path ExistingFile(std::string_view windowsPath) {
    const auto host = win::HostPath(windowsPath);
    std::error_code ec;
    if (!fs::is_directory(host.parent_path(), ec)) RaiseJet(jet::InvalidPath, windowsPath);
    if (!fs::is_regular_file(host, ec)) RaiseJet(jet::FileNotFound, windowsPath);
    return host;
}

fs::path NewFile(std::string_view windowsPath) {
    const auto host = win::HostPath(windowsPath);
    std::error_code ec;
    if (!fs::is_directory(host.parent_path(), ec)) RaiseJet(jet::InvalidPath, windowsPath);
    if (fs::exists(host, ec)) RaiseJet(jet::DatabaseExists, windowsPath);
    return host;
}

// The exclusive hold a repair or compaction keeps from its check of the file to its end: refused
// (3045) while this engine, or any other, has the file open.
StoreLock HoldAlone(EngineState& engine, const fs::path& host, std::string_view windowsPath) {
    if (engine.FindOpen(host)) RaiseJet(jet::FileInUse, windowsPath);
    return StoreLock(host, windowsPath, true);
}

bool SameFile(const fs::path& one, const fs::path& other) {
    std::error_code ec;
    return fs::equivalent(one, other, ec);
}

// The copy is written under a temporary name beside `target` and renamed to it only when whole,
// marked and on disk, so that a process killed or a drive that fills at any moment leaves either
// no `target` or the whole copy; a failed copy is removed with its journal, which must never be
// played over another file of the same name. The source is opened for writing when it may be, so
// that a journal a writer left beside it is played back before it is read.
void CompactHeld(const fs::path& from, const fs::path& to, std::string_view source, int busyTimeoutMs) {
    RequireEngineFile(from, source, busyTimeoutMs);
    RawDb db;
    if (sqlite3_open_v2(from.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        RaiseJet(jet::DatabaseNotRecognised, source);
    }
    RegisterJetCollation(db.db);
    sqlite3_busy_timeout(db.db, busyTimeoutMs);
    const fs::path copy = win::TemporaryBeside(to, "compact");
    // The copy has the source's bits and group before SQLite writes its first byte.
    const int made = win::CreateLike(from, copy);
    if (made < 0) RaiseJet(errno == ENOSPC ? jet::DiskFull : jet::DiskError);
    ::close(made);
    const auto discard = [&copy] {
        std::error_code ec;
        fs::remove(copy, ec);
        fs::remove(fs::path(copy.string() + "-journal"), ec);
    };
    if (!db.Exec("VACUUM INTO " + QuoteText(copy.string()))) {
        const long number = JetNumberForSqlite(sqlite3_extended_errcode(db.db), sqlite3_errmsg(db.db), Operation::Read);
        discard();
        RaiseJet(number == jet::ReservedError ? jet::DatabaseNotRecognised : number, source);
    }
    // The copy of a file made before the engine marked its files carries the mark from now on. No
    // journal: a copy that fails here is thrown away whole.
    bool whole = false;
    {
        RawDb marked;
        whole = sqlite3_open_v2(copy.c_str(), &marked.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                marked.Exec("PRAGMA journal_mode=OFF") && MarkEngineFile(marked.db);
    }
    if (!whole || !win::KeepModeOf(from, copy) || !win::ReplaceByRename(copy, to)) {
        discard();
        RaiseJet(errno == ENOSPC ? jet::DiskFull : jet::DiskError);
    }
}

}  // namespace

std::string ConnectPassword(std::string_view connect) {
    std::string password;
    std::size_t start = 0;
    while (start <= connect.size()) {
        auto end = connect.find(';', start);
        if (end == std::string_view::npos) end = connect.size();
        const auto part = connect.substr(start, end - start);
        const auto equals = part.find('=');
        if (equals != std::string_view::npos && JetFold(Trim(part.substr(0, equals))) == "PWD") {
            password = Trim(part.substr(equals + 1));
        }
        start = end + 1;
    }
    return password;
}

FileHold::FileHold() = default;
FileHold::~FileHold() = default;
FileHold::FileHold(FileHold&&) noexcept = default;
FileHold& FileHold::operator=(FileHold&&) noexcept = default;

// --- DatabaseState ------------------------------------------------------------------------------

Connection& DatabaseState::Conn() const {
    if (!connection) RaiseJet(jet::ObjectClosed);
    return *connection;
}

std::string DatabaseState::RequireTable(std::string_view table) const {
    auto found = catalog::FindTable(Conn(), table);
    if (!found) RaiseJet(jet::ItemNotFound);
    return *found;
}

// --- DBEngine and Workspace ---------------------------------------------------------------------

DBEngine::DBEngine() : engine_(std::make_shared<EngineState>()) {}

Workspace DBEngine::Workspaces(int index) const {
    if (index != 0) RaiseJet(jet::ItemNotFound);
    return Workspace(engine_);
}

Database DBEngine::OpenDatabase(std::string_view name, bool exclusive, bool readOnly, std::string_view connect) const {
    return Workspaces(0).OpenDatabase(name, exclusive, readOnly, connect);
}

Database DBEngine::CreateDatabase(std::string_view name) const { return Workspaces(0).CreateDatabase(name); }
void DBEngine::BeginTrans() const { engine_->BeginTrans(); }
void DBEngine::CommitTrans(int) const { engine_->CommitTrans(); }
void DBEngine::Rollback() const { engine_->Rollback(); }
long DBEngine::TransactionLost() const { return engine_->LostNumber(); }
void DBEngine::SetBusyTimeout(int milliseconds) const { engine_->SetBusyTimeout(milliseconds); }
void DBEngine::SetStopFlag(const std::atomic<bool>* stop) const { engine_->SetStopFlag(stop); }

// Read locks are released as soon as each read ends and writes wait for the commit, so what is left
// to free is the rows recordsets read ahead: their next move reads the file again.
void DBEngine::Idle(int) const { engine_->Idle(); }

void DBEngine::RepairDatabase(std::string_view name) const { RepairDatabaseOf(*this, name); }

RepairOutcome RepairDatabaseOf(const DBEngine& dbEngine, std::string_view name) {
    const auto& engine_ = dbEngine.State();
    CheckFault("RepairDatabase", name);
    const auto host = ExistingFile(name);
    const StoreLock held = HoldAlone(*engine_, host, name);   // until the rebuilt file has its name
    // A file of pages without a whole SQLite header cannot show whose it is: the rebuild keeps it
    // only when what it reads holds the engine's catalogue. One smaller than a page is no store.
    constexpr std::uintmax_t kSmallestPage = 512;
    std::error_code ec;
    if (HasSqliteHeader(host) || fs::file_size(host, ec) < kSmallestPage || ec) RequireEngineFile(host, name, engine_->BusyTimeout());
    return RepairFile(host, name, engine_->BusyTimeout(), BuiltSalvageMethods());
}

void DBEngine::CompactDatabase(std::string_view source, std::string_view target) const {
    CheckFault("CompactDatabase", source);
    const auto from = ExistingFile(source);
    const auto to = NewFile(target);
    const StoreLock held = HoldAlone(*engine_, from, source);
    CompactHeld(from, to, source, engine_->BusyTimeout());
}

void DBEngine::CompactDatabase(std::string_view source, std::string_view target, const FileHold& held) const {
    CheckFault("CompactDatabase", source);
    const auto from = ExistingFile(source);
    const auto to = NewFile(target);
    if (!held.lock_ || !SameFile(held.lock_->HostPath(), from)) RaiseJet(jet::FileInUse, source);
    CompactHeld(from, to, source, engine_->BusyTimeout());
}

FileHold DBEngine::HoldExclusive(std::string_view name) const {
    const auto host = ExistingFile(name);
    FileHold hold;
    hold.lock_ = std::make_unique<StoreLock>(HoldAlone(*engine_, host, name));
    return hold;
}

Database Workspace::OpenDatabase(std::string_view name, bool exclusive, bool readOnly, std::string_view connect) const {
    auto state = std::make_shared<DatabaseState>();
    state->engine = engine_;
    state->connection = engine_->Connect(name, exclusive, readOnly, ConnectPassword(connect));
    state->name = std::string(name);
    return Database(std::move(state));
}

Database Workspace::CreateDatabase(std::string_view name) const {
    const auto host = NewFile(name);
    {
        RawDb db;
        if (sqlite3_open_v2(host.c_str(), &db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            !db.Exec("PRAGMA journal_mode=DELETE; CREATE TABLE zmsys_db(key TEXT PRIMARY KEY, value TEXT)") ||
            !MarkEngineFile(db.db)) {
            RaiseJet(jet::DiskError);
        }
    }
    return OpenDatabase(name);
}

void Workspace::BeginTrans() const { engine_->BeginTrans(); }
void Workspace::CommitTrans(int) const { engine_->CommitTrans(); }
void Workspace::Rollback() const { engine_->Rollback(); }

// --- Database -----------------------------------------------------------------------------------

std::string Database::Name() const { return state_->name; }

// Closing a database closes its recordsets: none of them keeps the file open afterwards.
void Database::Close() {
    for (const auto& weak : state_->recordsets) {
        if (auto recordset = weak.lock()) recordset->Release();
    }
    state_->recordsets.clear();
    state_->connection.reset();
}

long Database::RecordsAffected() const { return state_->recordsAffected; }

void Database::NewPassword(std::string_view oldPassword, std::string_view newPassword) const {
    auto& connection = state_->Conn();
    if (!catalog::PasswordMatches(connection, oldPassword)) RaiseJet(jet::InvalidPassword);
    catalog::SetPassword(connection, newPassword);
}

void Database::Execute(std::string_view sql, int options) const {
    CheckFault("Execute", state_->Conn().WindowsPath());
    ExecuteSql(*state_, sql, options);
}

TableDefs Database::TableDefs() const { return dao::TableDefs(state_); }
QueryDefs Database::QueryDefs() const { return dao::QueryDefs(state_); }
Relations Database::Relations() const { return dao::Relations(state_); }

TableDef Database::CreateTableDef(std::string_view name) const {
    auto table = std::make_shared<TableDefState>();
    table->db = state_;
    table->name = std::string(name);
    return TableDef(std::move(table));
}

}  // namespace dao
