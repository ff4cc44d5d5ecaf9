// The run in processes of its own: killed at points spread over the run it leaves BACKUP.MDB with either its
// earlier tables and rows or exactly the new ones; two runs at once neither lose nor double a row.
// Each run is this test program again, running only the child test below in the machine root the
// parent names.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/paths.h"
#include "platform/win/testing/full_drive.h"
#include "report/consolidation/tests/support/run_child.h"

namespace report::consolidation {
namespace {

using testing::kFileLimitVariable;
using testing::kRoomVariable;
using testing::kRootVariable;
using testing::ProcessTest;

// Yes to every question, OK to every message; every text kept, each followed by '|'.
class YesBoxes : public forms::MessageBoxes {
public:
    int Show(const std::string& text, int style, const std::string&) override {
        texts += text + "|";
        return (style & 7) == forms::mb::OkOnly ? forms::mb::Ok : forms::mb::Yes;
    }
    std::optional<std::string> Input(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string texts;
};

// One whole run, answering Yes, from a fresh program; prints `start` just before it starts and then
// `end` and how it ended: the reports printed and the texts of the boxes shown.
void RunOnce(const std::string& start, const std::string& end) {
    YesBoxes boxes;
    forms::InstallMessageBoxes(&boxes);
    forms::ScriptedEventPump pump;
    forms::InstallEventPump(&pump);
    int reports = 0;
    SetConsolidationRun(ExecutarConsolidacao);
    ProgramHooks().runReport = [&] { ++reports; };
    PastaDados = "F:\\LOJA01";
    AbrirBDLoja();
    Consolidacao window;
    window.Show();
    forms::App().WatchEndSignals();   // as the program does
    std::cout << start << std::endl;
    window.BtnConsolidar_Click();
    std::cout << end << " " << reports << " " << boxes.texts << std::endl;
    if (window.IsLoaded()) window.Drop();
    ResetProgramState();
    forms::App().ResetForTests();
    forms::App().CollectUnloaded();
    forms::InstallEventPump(nullptr);
    forms::InstallMessageBoxes(nullptr);
}

// The child: one whole run ("GO", "DONE ..."). With a room given, the program folder is a small
// drive of the child's own with that room left: the run meets it full, then, with the drive given
// its room back, the next run follows ("NEXT ..."); after each, what BACKUP.MDB's tables hold
// ("TABLES <digest>").
TEST(RunChildProcess, Run) {
    const char* root = std::getenv(kRootVariable);
    if (root == nullptr) GTEST_SKIP() << "started only by the process tests";
    if (const char* limit = std::getenv(kFileLimitVariable)) {
        // A write past the limit fails as on a full drive (EFBIG) instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = std::strtoull(limit, nullptr, 10);
        const rlimit fileSize{bytes, bytes};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileSize), 0);
    }
    win::SetMachineRoot(root);
    SetProgramFolder("C:\\REPORT");
    std::filesystem::current_path(std::filesystem::path(root) / "cwd");
    const char* room = std::getenv(kRoomVariable);
    if (room == nullptr) return RunOnce("GO", "DONE");
    const std::filesystem::path folder = win::HostPath("C:\\REPORT");
    const std::string why = win::testing::FillFolderPrivately(folder, std::strtoull(room, nullptr, 10));
    if (!why.empty()) {
        std::cout << "SKIP " << why << std::endl;
        return;
    }
    RunOnce("GO", "DONE");
    std::cout << "TABLES " << testing::DigestText(testing::BackupTables()) << std::endl;
    win::testing::EmptyFilledFolder(folder);
    RunOnce("AGAIN", "NEXT");
    std::cout << "TABLES " << testing::DigestText(testing::BackupTables()) << std::endl;
}

// The kills are spread over the run and a little beyond: that span (1.2 times the reference run) is
// cut into kSlices equal slices and each kill falls at a random moment of its own slice, which
// leaves no stretch of the span longer than two slices (a twelfth) without a kill; thirty kills at
// random moments leave a longer one more often than not. Four tests share the slices out, a
// quarter of the span each, so that each stays short.
constexpr int kSlices = 24;
constexpr int kSlicesPerTest = 6;

class KilledRunTest : public ProcessTest, public ::testing::WithParamInterface<int> {
protected:
    // Kills a run once in each of slices first .. first + count - 1; how many kills left the old
    // tables and how many the new ones.
    std::pair<int, int> KillInSlices(int first, int count) {
        std::mt19937 random(24 + static_cast<unsigned>(first));
        const long span = std::chrono::duration_cast<std::chrono::microseconds>(runTime_ * 12 / 10).count();
        int old = 0, renewed = 0;
        for (int slice = first; slice < first + count; ++slice) {
            Restore();
            Child child = Start();
            ReadUntil(child, "GO\n");
            const long from = span * slice / kSlices;
            std::uniform_int_distribution<long> within(from, std::max(from, span * (slice + 1) / kSlices - 1));
            std::this_thread::sleep_for(std::chrono::microseconds(within(random)));
            kill(child.pid, SIGKILL);
            Wait(child);
            const testing::Digest now = Tables();
            const bool isOld = now == before_, isNew = now == after_;
            EXPECT_TRUE(isOld || isNew) << "slice " << slice;
            old += isOld;
            renewed += isNew;
        }
        std::cout << "killed runs: " << old << " left the old tables, " << renewed << " the new ones\n";
        return {old, renewed};
    }
};

TEST_P(KilledRunTest, ARunKilledInThisPartOfItsSpanLeavesTheOldOrTheNewConsolidation) {
    const int old = KillInSlices(GetParam() * kSlicesPerTest, kSlicesPerTest).first;
    if (GetParam() == 0) {
        EXPECT_GT(old, 0) << "a run killed early leaves the old tables, at least once";
    }
}

INSTANTIATE_TEST_SUITE_P(Quarters, KilledRunTest, ::testing::Range(0, kSlices / kSlicesPerTest),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Quarter" + std::to_string(info.param + 1);
                         });

// SIGTERM or SIGHUP (a logout, a shutdown) at moments spread over the run and a little beyond: the
// run ends by the signal with its transaction rolled back and its files closed, so no lock file or
// journal is left anywhere and BACKUP.MDB holds the old tables or exactly the new ones; the next run
// completes. Two tests share the moments out.
class SignalledRunTest : public ProcessTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int kMoments = 3;   // per test

    // The store and BACKUP.MDB lock files and journals left under the machine root.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Root())) {
            const std::string name = entry.path().filename().string();
            if ((name.starts_with(".") && name.ends_with(".lck")) || name.ends_with("-journal")) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
};

TEST_P(SignalledRunTest, ARunEndedBySignalLeavesNoLockNorJournalAndTheNextRunCompletes) {
    std::mt19937 random(51 + static_cast<unsigned>(GetParam()));
    const long span = std::chrono::duration_cast<std::chrono::microseconds>(runTime_ * 12 / 10).count();
    constexpr int kSliceCount = kMoments * 2;
    int ended = 0;
    for (int moment = 0; moment < kMoments; ++moment) {
        const int slice = moment * 2 + GetParam();
        const int signal = slice % 2 == 0 ? SIGTERM : SIGHUP;
        Restore();
        Child child = Start();
        ReadUntil(child, "GO\n");
        const long from = span * slice / kSliceCount;
        std::uniform_int_distribution<long> within(from, std::max(from, span * (slice + 1) / kSliceCount - 1));
        const long delay = within(random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(child.pid, signal);
        const int status = Wait(child);
        const std::string where = "signal " + std::to_string(signal) + " after " + std::to_string(delay) + " us";
        const bool bySignal = WIFSIGNALED(status) && WTERMSIG(status) == signal;
        EXPECT_TRUE(bySignal || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << where << ", status " << status;
        ended += bySignal ? 1 : 0;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << where;
        const testing::Digest now = Tables();
        EXPECT_TRUE(now == before_ || now == after_) << where;

        Child next = Start();
        ReadUntil(next, "GO\n");
        const std::string done = ReadUntil(next, "DONE");
        EXPECT_EQ(WEXITSTATUS(Wait(next)), 0) << where;
        EXPECT_NE(done.find("DONE 1"), std::string::npos) << where << ": " << done;
        EXPECT_EQ(Tables(), after_) << where;
    }
    EXPECT_GT(ended, 0) << "no signal came before the run had finished";
}

INSTANTIATE_TEST_SUITE_P(Halves, SignalledRunTest, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Half" + std::to_string(info.param + 1);
                         });

TEST_F(ProcessTest, TwoRunsAtOnceNeitherLoseNorDoubleARow) {
    Restore();
    Child first = Start();
    Child second = Start();
    ReadUntil(first, "GO\n");
    ReadUntil(second, "GO\n");
    const std::string a = ReadUntil(first, "DONE"), b = ReadUntil(second, "DONE");
    EXPECT_EQ(WEXITSTATUS(Wait(first)), 0);
    EXPECT_EQ(WEXITSTATUS(Wait(second)), 0);
    const bool aRan = a.find("DONE 1") != std::string::npos, bRan = b.find("DONE 1") != std::string::npos;
    EXPECT_TRUE(aRan || bRan) << a << b;
    for (const std::string* out : {&a, &b}) {
        const bool ran = out->find("DONE 1") != std::string::npos;
        EXPECT_TRUE(ran || out->find("Já Existe outro Usuário") != std::string::npos) << *out;
    }
    EXPECT_EQ(Tables(), after_);
}

}  // namespace
}  // namespace report::consolidation
