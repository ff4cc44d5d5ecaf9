// Shared fixture of the tests that run the consolidation in processes of their own, as stations
// meet faults: each run is this test program again, running only the child test RunChildProcess.Run
// (process_test.cpp) in the machine root the parent names. A reference run in SetUp gives the
// tables an undisturbed run leaves.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/paths.h"
#include "report/consolidation/tests/support/run_fixture.h"

extern char** environ;

namespace report::consolidation::testing {

// The machine root of the child run, and the limit in bytes it puts on the size of every file it writes.
inline constexpr const char* kRootVariable = "ZM_RUN_CHILD_ROOT";
inline constexpr const char* kFileLimitVariable = "ZM_RUN_CHILD_FILE_LIMIT";
// The room in bytes the child's program folder has left, on a small drive of its own.
inline constexpr const char* kRoomVariable = "ZM_RUN_CHILD_ROOM";

// BACKUP.MDB's tables but Status (a run stamps it with the time).
inline Digest BackupTables() {
    Digest digest = DigestOf(kBackupPath);
    digest.erase("Status");
    return digest;
}

// A digest as one line: a hash of its tables and rows, and the tables' row counts.
inline std::string DigestText(const Digest& digest) {
    std::string all, counts;
    for (const auto& [table, rows] : digest) {
        all += table + "\n";
        for (const std::string& row : rows) all += row + "\n";
        counts += " " + table + "=" + std::to_string(rows.size());
    }
    return std::to_string(std::hash<std::string>{}(all)) + counts;
}

class ProcessTest : public ChainTest {
protected:
    struct Child {
        pid_t pid = -1;
        int out = -1;
        std::string text;   // all the child has printed so far
    };

    // A child run; `extraEnvironment` ("NAME=value") is added to this process's environment.
    Child Start(const std::vector<std::string>& extraEnvironment = {}) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back(std::string(kRootVariable) + "=" + root_.Root().string());
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=RunChildProcess.Run";
        char* argv[] = {self.data(), filter.data(), nullptr};
        Child child;
        EXPECT_EQ(posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        child.out = pipeFds[0];
        return child;
    }

    // Reads the child's output until it holds `marker` (or the child closed it); all the output
    // read so far. The output is kept whole: one read may bring "GO" and "DONE" together.
    static const std::string& ReadUntil(Child& child, const std::string& marker) {
        char buffer[512];
        while (child.text.find(marker) == std::string::npos) {
            const ssize_t n = read(child.out, buffer, sizeof buffer);
            if (n <= 0) break;
            child.text.append(buffer, static_cast<std::size_t>(n));
        }
        return child.text;
    }

    static int Wait(Child& child) {
        int status = 0;
        waitpid(child.pid, &status, 0);
        close(child.out);
        return status;
    }

    static std::filesystem::path Host(const std::string& name) { return win::HostPath("C:\\REPORT\\" + name); }

    // BACKUP.MDB as it was before any run of the test.
    void Restore() {
        for (const char* leftover : {"Backup.mdb-journal", "Backup.mdb.lck"}) std::filesystem::remove(Host(leftover));
        std::filesystem::copy_file(Host("Backup.saved"), Host("Backup.mdb"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static Digest Tables() { return BackupTables(); }

    void SetUp() override {
        std::filesystem::copy_file(Host("Backup.mdb"), Host("Backup.saved"));
        before_ = Tables();
        Child reference = Start();
        ReadUntil(reference, "GO\n");
        const auto start = std::chrono::steady_clock::now();
        const std::string done = ReadUntil(reference, "DONE");
        runTime_ = std::chrono::steady_clock::now() - start;
        Wait(reference);
        ASSERT_NE(done.find("DONE 1"), std::string::npos) << done;
        after_ = Tables();
        ASSERT_NE(after_, before_);
    }

    Digest before_, after_;
    std::chrono::steady_clock::duration runTime_{};
};

}  // namespace report::consolidation::testing
