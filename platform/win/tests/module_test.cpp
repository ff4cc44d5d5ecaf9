/*
 * Tests win::Module, which loads a library named by a Windows path inside a temporary machine
 * root, and win::Thread, which runs an exported entry point or a lambda on a thread of its own.
 * Exports found through Export are cast to their signatures and called. ModulePath turns an
 * address back into its file's Windows path. LoadsInAChild gives a second verdict on each file
 * that the in-process load must agree with. The thread tests read Wait and ExitCode before Close.
 */
#include "platform/win/module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/testing/temp_machine_root.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The test library, copied into C:\WINDOWS\SYSTEM under a control's kind of name.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gtest builds a new fixture for each test, so every test starts from a fresh machine root
        // holding just this copy, spelt TestMod.OCX in mixed case.
        fs::copy_file(WIN_TEST_MODULE, root_.DriveC() / "WINDOWS" / "SYSTEM" / "TestMod.OCX");
    }
    win::testing::TempMachineRoot root_;
};

TEST_F(ModuleTest, LoadsByWindowsPathAndFindsExports) {
    std::string error;
    // Every component differs in case from the file on disk, so the load succeeds only if the
    // Windows path is matched without regard to case.
    auto module = win::Module::Load("c:\\windows\\system\\TESTMOD.ocx", &error);
    ASSERT_TRUE(module) << error;
    const auto answer = reinterpret_cast<int (*)()>(module.Export("Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(module.Export("DllRegisterServer"), nullptr);
    // The path keeps the on-disk spelling TestMod.OCX, not the lower-case one used to load it.
    EXPECT_EQ(win::ModulePath(module.Export("Answer")), "C:\\WINDOWS\\SYSTEM\\TestMod.OCX");

    // Moving leaves the source empty; Release then empties the target too, after which Export on
    // it answers nullptr.
    win::Module moved = std::move(module);
    EXPECT_FALSE(module);
    EXPECT_TRUE(moved);
    moved.Release();
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.Export("Answer"), nullptr);
}

TEST_F(ModuleTest, FailedLoadsAreEmptyAndSayWhy) {
    fs::create_directories(root_.DriveC() / "DADOS");
    std::ofstream(root_.DriveC() / "DADOS" / "NotALib.OCX") << "text";
    // A missing file, a plain text file, a drive with no mapping and an empty path each give an
    // empty module and a non-empty message.
    const char* rows[] = {"C:\\DADOS\\Missing.OCX", "C:\\DADOS\\NotALib.OCX", "Q:\\X.OCX", ""};
    for (const char* path : rows) {
        std::string error;
        EXPECT_FALSE(win::Module::Load(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

// A library that arrives damaged (a copy cut short, an empty or text file) is refused by a load in
// the process and by a load in a child, and neither takes the process down; the whole library loads
// both ways.
TEST_F(ModuleTest, ADamagedLibraryIsRefusedWithoutTakingTheProcessDown) {
    std::ifstream in(WIN_TEST_MODULE, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        const char* what;
        std::string bytes;
        bool loads;
    } rows[] = {
        {"the whole library", whole, true},
        {"cut after its ELF header", whole.substr(0, 64), false},
        {"cut in its first segment", whole.substr(0, 600), false},
        {"cut in half", whole.substr(0, whole.size() / 2), false},
        {"cut short of its section headers", whole.substr(0, whole.size() - 100), false},
        {"short of its last byte", whole.substr(0, whole.size() - 1), false},
        {"empty", "", false},
        {"a text file", "Lista de controles\r\nZMTEXT32\r\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row truncates and rewrites the same Novo.OCX, which the calls below spell NOVO.OCX,
        // so every variant is also found by case-insensitive lookup.
        std::ofstream(root_.DriveC() / "WINDOWS" / "SYSTEM" / "Novo.OCX", std::ios::binary | std::ios::trunc) << row.bytes;
        EXPECT_EQ(win::LoadsInAChild("C:\\WINDOWS\\SYSTEM\\NOVO.OCX"), row.loads);
        std::string error;
        win::Module module = win::Module::Load("C:\\WINDOWS\\SYSTEM\\NOVO.OCX", &error);
        EXPECT_EQ(static_cast<bool>(module), row.loads) << error;
        // The message is empty exactly when the load succeeded, so every refusal carries a reason.
        EXPECT_EQ(error.empty(), row.loads) << error;
    }
    EXPECT_FALSE(win::LoadsInAChild("C:\\WINDOWS\\SYSTEM\\AUSENTE.OCX"));
}

TEST(ModulePathTest, TheExecutableHasAWindowsPathInTheProgramFolder) {
    static int marker = 0;
    // A static of the test program lies in the executable's image, so its path is the program
    // folder plus win_tests; a null address yields an empty string.
    EXPECT_EQ(win::ModulePath(&marker), win::JoinPath(win::ProgramFolder(), "win_tests"));
    EXPECT_EQ(win::ModulePath(nullptr), "");
}

TEST_F(ModuleTest, AThreadOnAnExportEndsWithItsResult) {
    auto module = win::Module::Load("C:\\WINDOWS\\SYSTEM\\TestMod.OCX");
    ASSERT_TRUE(module);
    std::uint32_t parameter = 123;
    const struct {
        void* parameter;
        std::uint32_t exitCode;
    } rows[] = {{nullptr, 7}, {&parameter, 123}};
    for (const auto& row : rows) {
        auto thread = win::Thread::StartAt(module.Export("QuickEntry"), row.parameter);
        ASSERT_TRUE(thread);
        EXPECT_EQ(thread.Wait(10000ms), win::WaitResult::Ended);
        EXPECT_EQ(thread.ExitCode(), row.exitCode);
        thread.Close();
    }
    EXPECT_FALSE(win::Thread::StartAt(nullptr));
}

TEST_F(ModuleTest, AThreadThatOutlivesItsWaitKeepsRunningInTheLeakedLibrary) {
    auto module = win::Module::Load("C:\\WINDOWS\\SYSTEM\\TestMod.OCX");
    ASSERT_TRUE(module);
    const auto release = reinterpret_cast<void (*)()>(module.Export("ReleaseBlocked"));
    const auto finished = reinterpret_cast<int (*)()>(module.Export("BlockedFinished"));
    auto thread = win::Thread::StartAt(module.Export("BlockedEntry"), nullptr);
    const auto start = win::MonotonicNow();
    // BlockedEntry stays blocked, so the wait runs its full 100 ms; the elapsed check shows Wait
    // did not return early.
    EXPECT_EQ(thread.Wait(100ms), win::WaitResult::TimedOut);
    EXPECT_GE(win::MonotonicNow() - start, 100ms);
    EXPECT_EQ(thread.ExitCode(), win::kStillActive);
    thread.Close();   // detaches the running thread
    module.Leak();    // the thread still runs in the library
    EXPECT_FALSE(thread);
    // The thread is released only after its handle is closed and the library leaked; polling every
    // 2 ms for up to 10 s shows it then ran to its end.
    release();
    const auto deadline = win::MonotonicNow() + 10000ms;
    while (finished() == 0 && win::MonotonicNow() < deadline) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(finished(), 1);
}

TEST(ThreadTest, WaitsAndExitCodesFollowTheThreadsLife) {
    std::atomic<bool> go{false};
    auto thread = win::Thread::Start([&] {
        while (!go.load()) std::this_thread::sleep_for(1ms);
        return std::uint32_t{5};
    });
    // A zero timeout only polls: while the lambda spins on go, the exit code reads kStillActive.
    EXPECT_EQ(thread.Wait(0ms), win::WaitResult::TimedOut);
    EXPECT_EQ(thread.ExitCode(), win::kStillActive);
    go = true;
    EXPECT_EQ(thread.Wait(win::kInfinite), win::WaitResult::Ended);
    EXPECT_EQ(thread.ExitCode(), 5u);
    EXPECT_EQ(thread.Wait(0ms), win::WaitResult::Ended);

    // An exception escaping the body ends the thread with kThreadFailed as its exit code, and the
    // test process goes on.
    auto throwing = win::Thread::Start([]() -> std::uint32_t { throw std::runtime_error("x"); });
    EXPECT_EQ(throwing.Wait(10000ms), win::WaitResult::Ended);
    EXPECT_EQ(throwing.ExitCode(), win::kThreadFailed);

    win::Thread none;
    // A default-constructed Thread has nothing to wait on and reports TimedOut.
    EXPECT_EQ(none.Wait(10ms), win::WaitResult::TimedOut);
}

}  // namespace
