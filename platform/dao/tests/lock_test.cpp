// The lock file between processes and users: a repair or compaction keeps every other engine out
// until its file is in place; a second Unix user sees the first one's locks; a lock file that is no
// plain file is never followed; an opener waits for a closer that is removing the lock file; the
// copies written beside a store are never readable by others while they are written.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/dao/connection.h"
#include "platform/dao/tests/fixture.h"
#include "platform/win/atomic_write.h"

namespace dao::testing {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

// A child process's end: what it wrote to its pipe, and how it ended.
struct ChildEnd {
    std::string text;
    int status = 0;
};

class DaoLockTest : public DaoTest {
protected:
    DaoLockTest() {
        Database db = Create("Produto.MDB");
        MakeTable(db, "Loja", {{"CodLoja", DataType::Long, 0}, {"Nome", DataType::Text, 20}});
        for (int i = 1; i <= 3; ++i) AddRow(db, "Loja", {{"CodLoja", Value(i)}, {"Nome", Value("Loja")}});
        db.Close();
    }

    // Lets another user reach and write the data folder (the machine root is made private).
    void OpenFoldersToEveryone() const {
        for (fs::path folder = Host("x").parent_path(); folder != root_.Root().parent_path(); folder = folder.parent_path()) {
            fs::permissions(folder, fs::perms::all, fs::perm_options::add);
        }
    }

    // Starts `body` in a child process, as `uid` when given (group `gid`, no others); the child
    // writes what `body` returns to the pipe ChildDone reads.
    pid_t StartChild(const std::function<std::string(int stop)>& body, std::optional<uid_t> uid = {}, gid_t gid = 0) {
        int out[2], stop[2];
        if (pipe(out) != 0 || pipe(stop) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            alarm(60);  // a child that never ends fails its case instead of hanging the test
            close(out[0]);
            close(stop[1]);
            if (uid && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(*uid) != 0)) _exit(3);
            const std::string text = body(stop[0]);
            [[maybe_unused]] const ssize_t written = write(out[1], text.data(), text.size());
            _exit(0);
        }
        close(out[1]);
        close(stop[0]);
        pipes_[child] = {out[0], stop[1]};
        return child;
    }

    // Tells the child to stop (its `stop` descriptor reads end of file), then waits for its end.
    ChildEnd ChildDone(pid_t child) {
        const auto [out, stop] = pipes_.at(child);
        close(stop);
        ChildEnd end;
        char buffer[4096];
        for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) end.text.append(buffer, static_cast<std::size_t>(n));
        close(out);
        waitpid(child, &end.status, 0);
        pipes_.erase(child);
        return end;
    }

    static bool StopAsked(int stop) {
        pollfd poll_fd{stop, POLLIN, 0};
        return poll(&poll_fd, 1, 0) > 0;
    }

    // Runs `body` in a child of another user and answers the number it raised ("3" when the child
    // could not become that user).
    long AsOtherUser(const std::function<void(const DBEngine&)>& body) {
        const pid_t child = StartChild(
            [&](int) {
                const DBEngine other;
                other.SetBusyTimeout(0);
                return std::to_string(ErrorNumberOf([&] { body(other); }));
            },
            kOtherUser, kOtherGroup);
        const ChildEnd end = ChildDone(child);
        return WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0 ? std::stol(end.text) : WEXITSTATUS(end.status);
    }

    std::set<long> LojaCodes(const std::string& name) {
        std::set<long> codes;
        Recordset rs = engine_.OpenDatabase(Path(name)).OpenRecordset("SELECT CodLoja FROM Loja", dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) codes.insert(rs(0).GetValue().ToLong());
        return codes;
    }

    std::map<pid_t, std::pair<int, int>> pipes_;
};

// --- A repair or compaction against a writer in another process ---------------------------------

// Another process opens the store, adds one row and closes it, over and over; the numbers of the
// rows whose commit succeeded are its answer. Meanwhile the store is repaired, or compacted and its
// copy renamed over it (as the consolidation does). Every row reported committed must be in the file
// that ends up at the store's name: the repair and the compaction hold the store exclusively from
// their check to their rename, so the writer is refused (3045) rather than writing to a file that is
// about to be replaced.
TEST_F(DaoLockTest, ARepairOrCompactionLosesNoWriteOfAnotherProcess) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> replace;
    };
    const auto bigTable = [&] {
        Database db = engine_.OpenDatabase(Path("Produto.MDB"));
        MakeTable(db, "Venda", {{"Numero", DataType::Long, 0}, {"Texto", DataType::Text, 200}});
        db.Execute("INSERT INTO Venda (Numero, Texto) VALUES (1, '" + std::string(180, 'v') + "')");
        for (int i = 0; i < 15; ++i) db.Execute("INSERT INTO Venda (Numero, Texto) SELECT Numero + 1, Texto FROM Venda");
    };
    const std::vector<Case> cases = {
        {"repair",
         [&] {
             bigTable();
             // A leaf of Venda in the middle of the file damaged: the repair rebuilds the file.
             std::fstream file(Host("Produto.MDB"), std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(fs::file_size(Host("Produto.MDB")) / 2 / 4096 * 4096));
             file << std::string(4096, '\x5a');
         },
         [&] { engine_.RepairDatabase(Path("Produto.MDB")); }},
        {"compaction and rename",
         bigTable,
         [&] {
             const FileHold held = engine_.HoldExclusive(Path("Produto.MDB"));
             engine_.CompactDatabase(Path("Produto.MDB"), Path("Copia.MDB"), held);
             fs::rename(Host("Produto.MDB"), Host("Bkp.MDB"));
             ASSERT_TRUE(win::ReplaceByRename(Host("Copia.MDB"), Host("Produto.MDB")));
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.prepare();
        const pid_t writer = StartChild([&](int stop) {
            const DBEngine other;
            other.SetBusyTimeout(50);
            std::string committed;
            for (long code = 1000; !StopAsked(stop); ++code) {
                const long number = ErrorNumberOf([&] {
                    Database db = other.OpenDatabase(Path("Produto.MDB"));
                    db.Execute("INSERT INTO Loja (CodLoja, Nome) VALUES (" + std::to_string(code) + ", 'W')");
                });
                if (number == 0) committed += std::to_string(code) + " ";
            }
            return committed;
        });
        // Refused while the writer has the file open (3045) or is committing (3187): tried again.
        long number = 3045;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((number == 3045 || number == 3187) && std::chrono::steady_clock::now() < until) {
            number = ErrorNumberOf([&] { row.replace(); });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer goes on after it
        const ChildEnd end = ChildDone(writer);
        ASSERT_EQ(number, 0);
        std::set<long> committed;
        std::istringstream codes(end.text);
        for (long code; codes >> code;) committed.insert(code);
        ASSERT_FALSE(committed.empty());
        const std::set<long> kept = LojaCodes("Produto.MDB");
        std::vector<long> lost;
        std::set_difference(committed.begin(), committed.end(), kept.begin(), kept.end(), std::back_inserter(lost));
        EXPECT_TRUE(lost.empty()) << lost.size() << " of " << committed.size() << " committed rows lost, the first "
                                  << lost.front();
        fs::remove(Host("Produto.MDB"));
        fs::remove(Host("Bkp.MDB"));
        Database db = Create("Produto.MDB");
        MakeTable(db, "Loja", {{"CodLoja", DataType::Long, 0}, {"Nome", DataType::Text, 20}});
    }
}

// --- A second Unix user --------------------------------------------------------------------------

// The store is held by this process (root) and opened, or compacted, by a process of another user.
// The lock file takes the store's read and write bits and group, so that whoever may write the
// store may lock it; whoever cannot open the lock file cannot lock and is refused, never let in
// unlocked.
TEST_F(DaoLockTest, LocksHoldBetweenUnixUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    OpenFoldersToEveryone();
    using Hold = std::function<Database()>;
    const Hold exclusive = [&] { return engine_.OpenDatabase(Path("Produto.MDB"), true); };
    const Hold shared = [&] { return engine_.OpenDatabase(Path("Produto.MDB")); };
    using Second = std::function<void(const DBEngine&)>;
    const Second openShared = [](const DBEngine& e) {
        e.OpenDatabase(Path("Produto.MDB")).Execute("INSERT INTO Loja (CodLoja, Nome) VALUES (9, 'B')");
    };
    const Second openExclusive = [](const DBEngine& e) { e.OpenDatabase(Path("Produto.MDB"), true); };
    const Second compact = [](const DBEngine& e) { e.CompactDatabase(Path("Produto.MDB"), Path("Copia.MDB")); };
    const Second repair = [](const DBEngine& e) { e.RepairDatabase(Path("Produto.MDB")); };
    struct Case {
        const char* name;
        unsigned mode;
        gid_t group;
        Hold hold;
        Second second;
        long expected;
    };
    const std::vector<Case> cases = {
        {"0666: exclusive holder, shared open", 0666, 0, exclusive, openShared, 3045},
        {"0666: shared holder, exclusive open", 0666, 0, shared, openExclusive, 3045},
        {"0666: shared holder, compaction", 0666, 0, shared, compact, 3045},
        {"0666: shared holder, repair", 0666, 0, shared, repair, 3045},
        {"0666: shared holder, shared open and write", 0666, 0, shared, openShared, 0},
        {"0664 of the other's group: exclusive holder, shared open", 0664, kOtherGroup, exclusive, openShared, 3045},
        {"0660 of the other's group: shared holder, exclusive open", 0660, kOtherGroup, shared, openExclusive, 3045},
        {"0660 of the other's group: shared holder, shared open and write", 0660, kOtherGroup, shared, openShared, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(chown(Host("Produto.MDB").c_str(), 0, row.group), 0);
        ASSERT_EQ(chmod(Host("Produto.MDB").c_str(), row.mode), 0);
        {
            Database held = row.hold();
            struct stat lock {};
            ASSERT_EQ(lstat(LockFilePath(Host("Produto.MDB")).c_str(), &lock), 0);
            EXPECT_EQ(lock.st_mode & 07777, row.mode & 0666);
            EXPECT_EQ(lock.st_gid, row.group);
            EXPECT_EQ(AsOtherUser(row.second), row.expected);
        }
        EXPECT_FALSE(fs::exists(Host("Copia.MDB")));
        EXPECT_FALSE(fs::exists(LockFilePath(Host("Produto.MDB"))));
    }
}

// A lock file that is a symbolic link, a FIFO or a folder is never followed nor taken for a lock:
// every open, repair and compaction is refused with 3045, and what a link points to is left as it
// was (a dangling link's target is never made).
TEST_F(DaoLockTest, ALockFileThatIsNoPlainFileIsNeverFollowed) {
    const fs::path lockFile = LockFilePath(Host("Produto.MDB"));
    const fs::path elsewhere = root_.Root() / "elsewhere.txt";
    const fs::path nowhere = root_.Root() / "nowhere.txt";
    std::ofstream(elsewhere) << "keep";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"link to a file", [&] { fs::create_symlink(elsewhere, lockFile); }},
        {"dangling link", [&] { fs::create_symlink(nowhere, lockFile); }},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(lockFile.c_str(), 0666), 0); }},
        {"folder", [&] { fs::create_directory(lockFile); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.make();
        EXPECT_EQ(ErrorNumberOf([&] { engine_.OpenDatabase(Path("Produto.MDB")); }), 3045);
        EXPECT_EQ(ErrorNumberOf([&] { engine_.OpenDatabase(Path("Produto.MDB"), true); }), 3045);
        EXPECT_EQ(ErrorNumberOf([&] { engine_.OpenDatabase(Path("Produto.MDB"), false, true); }), 3045);
        EXPECT_EQ(ErrorNumberOf([&] { engine_.CompactDatabase(Path("Produto.MDB"), Path("Copia.MDB")); }), 3045);
        EXPECT_EQ(ErrorNumberOf([&] { engine_.RepairDatabase(Path("Produto.MDB")); }), 3045);
        EXPECT_TRUE(FileHeldOpen(Host("Produto.MDB")));  // nothing may rename the store meanwhile
        std::ifstream kept(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
        EXPECT_FALSE(fs::exists(nowhere));
        EXPECT_FALSE(fs::exists(Host("Copia.MDB")));
        fs::remove(lockFile);
    }
    EXPECT_EQ(ErrorNumberOf([&] { engine_.OpenDatabase(Path("Produto.MDB")); }), 0);
}

// A compaction's copy of a store only its owner may read is never readable by another user while
// it is written: it has the store's bits from before its first byte. A process of another user
// tries to open every file of the folder while the compaction runs.
TEST_F(DaoLockTest, ACompactionsCopyIsNeverReadableByOthersWhileWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    {
        Database db = engine_.OpenDatabase(Path("Produto.MDB"));
        MakeTable(db, "Senha", {{"Texto", DataType::Text, 200}});
        db.Execute("INSERT INTO Senha (Texto) VALUES ('" + std::string(180, 's') + "')");
        for (int i = 0; i < 16; ++i) db.Execute("INSERT INTO Senha (Texto) SELECT Texto FROM Senha");
    }
    OpenFoldersToEveryone();
    ASSERT_EQ(chmod(Host("Produto.MDB").c_str(), 0600), 0);
    const fs::path folder = Host("x").parent_path();
    const pid_t reader = StartChild(
        [&](int stop) {
            std::string read;
            int seen = 0;
            while (!StopAsked(stop)) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    const std::string name = entry.path().filename().string();
                    if (name.find(".compact.") == std::string::npos) continue;
                    ++seen;
                    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd >= 0) read = name;
                    if (fd >= 0) close(fd);
                }
            }
            return std::to_string(seen) + " " + read;
        },
        kOtherUser, kOtherGroup);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(ErrorNumberOf([&] { engine_.CompactDatabase(Path("Produto.MDB"), Path("Copia.MDB")); }), 0);
        EXPECT_EQ(fs::status(Host("Copia.MDB")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(Host("Copia.MDB"));
    }
    const ChildEnd end = ChildDone(reader);
    ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
    std::istringstream answer(end.text);
    int seen = 0;
    std::string read;
    answer >> seen >> read;
    EXPECT_EQ(read, "") << "another user opened the copy while it was written (seen " << seen << " times)";
}

// --- A closer descheduled while it removes the lock file -------------------------------------------

// Runs the traced child `child` (stopped at its start) until it enters unlink() or unlinkat() of
// `path`, where it is left stopped. False when it ended first or cannot be traced.
bool StopAtUnlinkOf(pid_t child, const fs::path& path) {
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) return false;
    int signal = 0;
    while (ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;
        signal = WSTOPSIG(status) == (SIGTRAP | 0x80) || WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        __ptrace_syscall_info info {};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) return false;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        std::uint64_t name = 0;
        if (info.entry.nr == SYS_unlink) name = info.entry.args[0];
        if (info.entry.nr == SYS_unlinkat) name = info.entry.args[1];
        if (name == 0) continue;
        char text[4096] = {};
        iovec local{text, sizeof text - 1}, remote{reinterpret_cast<void*>(name), sizeof text - 1};
        if (process_vm_readv(child, &local, 1, &remote, 1, 0) <= 0) continue;
        if (path == text) return true;
    }
    return false;
}

// The last holder of the store takes the lock file's write lock and is descheduled before it has
// unlinked the file (its process stopped at the unlink). An opener in a third process must wait
// for the removal to end, however long, and then open the store, never report it in use; a holder
// that keeps the file exclusively still refuses a shared open at once.
TEST_F(DaoLockTest, AnOpenerWaitsForTheLastHolderRemovingTheLockFile) {
#if !defined(__x86_64__) && !defined(__aarch64__)
    GTEST_SKIP() << "the closer is stopped at its unlink through ptrace, set up for x86-64 and AArch64 only";
#endif
    const fs::path lockFile = LockFilePath(Host("Produto.MDB"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t closer = fork();
    ASSERT_GE(closer, 0);
    if (closer == 0) {
        close(ready[0]);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
        raise(SIGSTOP);
        const DBEngine other;
        Database db = other.OpenDatabase(Path("Produto.MDB"));
        const char opened = 'o';
        if (write(ready[1], &opened, 1) != 1) _exit(2);
        db.Close();  // the last holder: it removes the lock file
        _exit(0);
    }
    close(ready[1]);
    int status = 0;
    ASSERT_EQ(waitpid(closer, &status, 0), closer);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "this machine lets no process be traced";
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_TRUE(StopAtUnlinkOf(closer, lockFile)) << "the closer never unlinked " << lockFile;
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_TRUE(fs::exists(lockFile));

    const pid_t opener = StartChild([&](int) {
        const DBEngine other;
        other.SetBusyTimeout(0);
        const auto started = std::chrono::steady_clock::now();
        const long number = ErrorNumberOf([&] { other.OpenDatabase(Path("Produto.MDB")).TableDefs().Item("Loja"); });
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        return std::to_string(number) + " " + std::to_string(waited.count());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the closer stays descheduled
    ASSERT_EQ(ptrace(PTRACE_DETACH, closer, nullptr, 0), 0);
    ASSERT_EQ(waitpid(closer, &status, 0), closer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    std::istringstream answer(ChildDone(opener).text);
    long number = -1, waited = 0;
    answer >> number >> waited;
    EXPECT_EQ(number, 0) << "the opener gave up after " << waited << " ms";
    EXPECT_GE(waited, 250);

    Database exclusive = engine_.OpenDatabase(Path("Produto.MDB"), true);
    const pid_t refused = StartChild([&](int) {
        const DBEngine other;
        const auto started = std::chrono::steady_clock::now();
        const long n = ErrorNumberOf([&] { other.OpenDatabase(Path("Produto.MDB")); });
        return std::to_string(n) + " " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    });
    std::istringstream refusal(ChildDone(refused).text);
    refusal >> number >> waited;
    EXPECT_EQ(number, 3045);
    EXPECT_LT(waited, 1000);
}

}  // namespace
}  // namespace dao::testing
