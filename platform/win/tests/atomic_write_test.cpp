#include "platform/win/atomic_write.h"

#include <sys/resource.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/files.h"

namespace {
namespace fs = std::filesystem;

class AtomicWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "atomic_write.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Write(const std::string& name, const std::string& text, mode_t mode) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static mode_t ModeOf(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    fs::path folder_;
};

// A file kept private (the users' passwords) or shared with a group of stations keeps its bits
// whichever way it is replaced.
TEST_F(AtomicWriteTest, AReplacementKeepsTheModeOfTheFileItReplaces) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0660}, mode_t{0644}, mode_t{0640}}) {
        SCOPED_TRACE(mode);
        const auto target = Write("Bd2.MDB", "old", mode);
        const auto temporary = win::TemporaryBeside(target, "repair");
        std::ofstream(temporary, std::ios::binary) << "new";
        ::chmod(temporary.c_str(), 0644);
        ASSERT_TRUE(win::ReplaceByRename(temporary, target));
        EXPECT_EQ(Read(target), "new");
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_FALSE(fs::exists(temporary));

        ASSERT_TRUE(win::WriteFileAtomically(target, "newer"));
        EXPECT_EQ(Read(target), "newer");
        EXPECT_EQ(ModeOf(target), mode);
    }
}

TEST_F(AtomicWriteTest, AFailedReplacementLeavesTheTargetAsItWas) {
    const auto target = Write("BACKUP.MDB", "whole", 0644);
    EXPECT_FALSE(win::ReplaceByRename(folder_ / "missing", target));
    EXPECT_EQ(Read(target), "whole");
}

TEST_F(AtomicWriteTest, TemporaryNamesLieBesideTheTargetAndNeverRepeat) {
    const auto target = folder_ / "Produto.MDB";
    std::set<fs::path> names;
    for (int i = 0; i < 1000; ++i) {
        const auto name = win::TemporaryBeside(target, "repair");
        EXPECT_EQ(name.parent_path(), folder_);
        EXPECT_EQ(name.filename().string().rfind("Produto.MDB.repair.", 0), 0u) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 1000u);
}

// A compaction or a repair killed while it wrote leaves its copy (as large as the store) and its
// journal; the next one removes them, and never what a running process, or another station, writes.
TEST_F(AtomicWriteTest, TheTemporariesOfEndedProcessesOfThisHostAreRemovedAndNoOthers) {
    const auto target = folder_ / "BACKUP.MDB";
    const pid_t ended = ::fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

    const auto ofEnded = win::TemporaryBeside(target, "compact");   // this host's name, the pid swapped
    const std::string name = ofEnded.filename().string();
    const std::string mine = "." + std::to_string(::getpid()) + ".";
    const std::string prefix = name.substr(0, name.find(mine));
    struct Row {
        std::string name;
        bool removed;
    };
    const std::vector<Row> rows = {
        {prefix + "." + std::to_string(ended) + ".17", true},
        {prefix + "." + std::to_string(ended) + ".17-journal", true},
        {prefix + "." + std::to_string(ended) + ".17.compact.x.1.2", true},   // the copy's own copy
        {prefix + mine + "18", false},                                          // this process is alive
        {"BACKUP.MDB.compact.other-station." + std::to_string(ended) + ".19", false},
        {"BACKUP.MDB.repair.x." + std::to_string(ended) + ".20", false},
        {prefix + ".notapid.21", false},
        {prefix + ".123456789012345678901.22", false},                         // digits past any process
        {"BACKUP.MDB", false},
    };
    for (const Row& row : rows) std::ofstream(folder_ / row.name) << "x";
    win::RemoveAbandonedTemporaries(target, "compact");
    for (const Row& row : rows) EXPECT_EQ(fs::exists(folder_ / row.name), !row.removed) << row.name;
}

// A process writes a file past its file size limit. Left at the default, SIGXFSZ kills it in the
// middle of the write, and the copy it was writing is removed by the next write of the file (its
// process has ended). Ignored as the program ignores it (IgnoreFileSizeSignal), the write fails
// with EFBIG, as on a full drive, and leaves nothing; the process goes on.
TEST_F(AtomicWriteTest, AWritePastTheFileSizeLimitFailsOrLeavesNothingTheNextWriteKeeps) {
    struct Case {
        const char* name;
        bool ignored;
    };
    for (const Case row : {Case{"signal at its default", false}, Case{"signal ignored as the program does", true}}) {
        SCOPED_TRACE(row.name);
        const auto target = Write("Registro.ini", "old", 0640);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (row.ignored) win::IgnoreFileSizeSignal();
            const rlimit limit{16384, 16384};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            const bool written = win::WriteFileAtomically(target, std::string(1 << 20, 'x'));
            _exit(!written && errno == EFBIG ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (row.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
            EXPECT_GT(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);  // its copy
        }
        EXPECT_EQ(Read(target), "old");
        ASSERT_TRUE(win::WriteFileAtomically(target, "new"));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Registro.ini"});
        EXPECT_EQ(ModeOf(target), 0640u);
    }
}

}  // namespace
