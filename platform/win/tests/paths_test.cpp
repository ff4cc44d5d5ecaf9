/*
 * Tests the mapping between Windows paths and host paths inside a temporary machine root, where C:
 * is the folder drives/c and other drives are mapped onto host folders. HostPath resolves a
 * Windows path case-insensitively, keeps it within its drive and raises a runtime error number
 * when it refuses. WindowsPath goes the other way, and the round-trip test ties the two together.
 * JoinPath, ProgramFolder and WindowsFolder are also checked. A forked child with a chosen
 * environment shows how ChooseMachineRoot picks the root.
 */
#include "platform/win/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <vector>

#include "platform/win/error.h"
#include "platform/win/testing/temp_machine_root.h"
#include "platform/win/testing/raises.h"

namespace {
namespace fs = std::filesystem;

void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

long ErrorOf(const std::string& windowsPath) {
    // The table below expects 0 for a path that resolves, even to a file that does not exist.
    return win::testing::ErrorNumberOf([&] { win::HostPath(windowsPath); });
}

// C: holds LOJA01\Bd2.MDB, a link "inside" to LOJA01 and a link "escape" to a folder outside the
// drive; F: is a folder outside the drives holding Produto.MDB; G: maps F:'s subfolder "deep".
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Touch(c() / "LOJA01" / "Bd2.MDB");
        fs::create_directory_symlink(c() / "LOJA01", c() / "inside");
        // The escape target sits beside the drives under the machine root, so following it would
        // leave C:.
        fs::create_directory_symlink(root_.MakeFolder("outside"), c() / "escape");
        Touch(f() / "Produto.MDB");
        Touch(f() / "deep" / "a.txt");
        win::MapDrive('F', f());
        win::MapDrive('g', f() / "deep");
    }
    fs::path c() const { return root_.DriveC(); }
    fs::path f() const { return root_.Root() / "ffolder"; }

    win::testing::TempMachineRoot root_;
};

TEST_F(PathsTest, WindowsPathsResolveCaseInsensitivelyInsideTheirDrive) {
    // Case is matched against existing entries, while new names keep the case given. A trailing
    // dot and empty or . components are dropped. Any .. stops at the drive's root, so three of
    // them from LOJA01 reach C:\. In C:\inside\..\escape\.. each link is cancelled by the .. after
    // it, so escape is never followed.
    const struct {
        const char* windows;
        const char* host;   // relative to the machine root
    } rows[] = {
        {"C:\\LOJA01\\Bd2.MDB", "drives/c/LOJA01/Bd2.MDB"},
        {"c:\\loja01\\BD2.MDB", "drives/c/LOJA01/Bd2.MDB"},
        {"C:/Loja01/bd2.mdb", "drives/c/LOJA01/Bd2.MDB"},
        {"C:\\LOJA01\\.\\\\Bd2.MDB.", "drives/c/LOJA01/Bd2.MDB"},
        {"C:\\LOJA01\\NOVO.MDB", "drives/c/LOJA01/NOVO.MDB"},
        {"C:\\Nova\\Sub\\X.txt", "drives/c/Nova/Sub/X.txt"},
        {"C:\\LOJA01\\..\\..\\..\\windows\\system", "drives/c/WINDOWS/SYSTEM"},
        {"C:..\\LOJA01", "drives/c/LOJA01"},
        {"C:\\", "drives/c"},
        {"C:\\INSIDE\\bd2.mdb", "drives/c/inside/Bd2.MDB"},
        {"C:\\inside\\..\\escape\\..\\LOJA01", "drives/c/LOJA01"},
        {"f:\\produto.mdb", "ffolder/Produto.MDB"},
        {"F:\\DEEP\\A.TXT", "ffolder/deep/a.txt"},
        {"G:\\A.TXT", "ffolder/deep/a.txt"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(win::HostPath(row.windows), root_.Root() / row.host) << row.windows;
    }
}

TEST_F(PathsTest, RefusedPathsRaiseTheRuntimeNumbers) {
    const struct {
        const char* windows;
        long number;
    } rows[] = {
        {"", 52},           {"C:\\a*b", 52},         {"C:\\a?", 52},
        {"C:\\a|b", 52},    {"C:\\a\"b", 52},        {"C:\\a:b", 52},
        {"C:\\a\tb", 52},   {"\\\\server\\share", 52}, {"H:\\x", 68},
        {"C:\\escape", 76}, {"C:\\ESCAPE\\x.txt", 76}, {"C:\\inside\\x", 0},
    };
    // A name holding * ? | " : or a tab, a UNC share or an empty path gives 52. An unmapped drive
    // gives 68. A link out of the drive gives 76, alone or as a folder within the path. A link
    // that stays inside gives 0.
    for (const auto& row : rows) EXPECT_EQ(ErrorOf(row.windows), row.number) << row.windows;
}

TEST_F(PathsTest, ALinkLeadingOutOfItsDriveIsNotFoundEvenWhenDangling) {
    fs::create_symlink("/nonexistent/elsewhere", c() / "dangling");
    // From LOJA01, ../../.. climbs past drives/c to the machine root, whose drives folder exists;
    // it is refused anyway for leaving C:, as the dangling absolute target is.
    fs::create_symlink("../../..", c() / "LOJA01" / "up");
    EXPECT_EQ(ErrorOf("C:\\dangling"), 76);
    EXPECT_EQ(ErrorOf("C:\\LOJA01\\up\\drives"), 76);
}

TEST_F(PathsTest, HostPathsShowInWindowsFormWithTheLongestDriveWinning) {
    const struct {
        fs::path host;
        std::string windows;
    } rows[] = {
        {c() / "LOJA01" / "Bd2.MDB", "C:\\LOJA01\\Bd2.MDB"},
        {c(), "C:\\"},
        {c() / "LOJA01" / "", "C:\\LOJA01"},
        {c() / "LOJA01" / ".." / "WINDOWS", "C:\\WINDOWS"},
        {f() / "Produto.MDB", "F:\\Produto.MDB"},
        {root_.Root() / "drives" / "f" / "Produto.MDB", "F:\\Produto.MDB"},
        {f() / "deep" / "a.txt", "G:\\a.txt"},
        {"/", "Z:\\"},
        {"/usr/lib", "Z:\\usr\\lib"},
    };
    // F: is found both through its host folder and through its link under drives. The deep folder
    // shows as G: because the longer mapping wins over F:\deep. A host path outside every drive
    // shows under Z:, which stands for /.
    for (const auto& row : rows) EXPECT_EQ(win::WindowsPath(row.host), row.windows) << row.host;
}

TEST_F(PathsTest, ExistingHostPathsSurviveTheRoundTrip) {
    const fs::path rows[] = {c() / "LOJA01" / "Bd2.MDB", c() / "inside", f() / "Produto.MDB",
                             f() / "deep", root_.Root() / "outside", "/usr"};
    // The inside link comes back under its own name rather than as LOJA01, and the outside folder
    // is reached only through Z:.
    for (const auto& host : rows) EXPECT_EQ(win::HostPath(win::WindowsPath(host)), host) << host;
}

TEST_F(PathsTest, RelativePathsStartFromTheCurrentFolder) {
    const auto saved = fs::current_path();
    // The current folder is process-wide, so it is put back afterwards; EXPECT failures do not
    // stop the test, so the restore is always reached.
    fs::current_path(c() / "LOJA01");
    EXPECT_EQ(win::HostPath("bd2.mdb"), c() / "LOJA01" / "Bd2.MDB");
    EXPECT_EQ(win::HostPath("..\\windows"), c() / "WINDOWS");
    // A leading backslash starts at the root of the current folder's drive.
    EXPECT_EQ(win::HostPath("\\Windows\\System"), c() / "WINDOWS" / "SYSTEM");
    fs::current_path(saved);
}

TEST_F(PathsTest, MappingADriveAgainReplacesItsLink) {
    const auto other = root_.MakeFolder("other");
    Touch(other / "Outro.txt");
    win::MapDrive('F', other);
    EXPECT_EQ(win::HostPath("F:\\outro.TXT"), other / "Outro.txt");
    // Z: already stands for the whole host file system in WindowsPath, and mapping it throws.
    EXPECT_THROW(win::MapDrive('Z', other), win::RuntimeError);
}

TEST_F(PathsTest, ProgramFolderIsTheExecutablesFolderInWindowsForm) {
    const auto folder = win::ProgramFolder();
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder.substr(1, 2), ":\\");
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(fs::exists(win::HostPath(win::JoinPath(folder, "win_tests"))));
}

TEST_F(PathsTest, WindowsFolderComesFromWinDirWhateverItsCase) {
    // Host environment names are case-sensitive, so both spellings are cleared before the
    // C:\WINDOWS default is checked. The trailing backslash set next is kept by WindowsFolder, but
    // SystemFolder adds no second one.
    unsetenv("WinDir");
    unsetenv("windir");
    EXPECT_EQ(win::WindowsFolder(), "C:\\WINDOWS");
    EXPECT_EQ(win::SystemFolder(), "C:\\WINDOWS\\SYSTEM");
    setenv("windir", "D:\\WIN\\", 1);
    EXPECT_EQ(win::WindowsFolder(), "D:\\WIN\\");
    EXPECT_EQ(win::SystemFolder(), "D:\\WIN\\SYSTEM");
    unsetenv("windir");
}

TEST(JoinPathTest, PutsExactlyOneBackslashBetween) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } rows[] = {{"C:\\LOJA01", "a.mdb", "C:\\LOJA01\\a.mdb"},
                {"C:\\LOJA01\\", "a.mdb", "C:\\LOJA01\\a.mdb"},
                {"C:\\", "\\SYSTEM", "C:\\SYSTEM"},
                {"C:", "x", "C:\\x"}};
    for (const auto& row : rows) EXPECT_EQ(win::JoinPath(row.folder, row.name), row.joined);
}

}  // namespace

namespace {

// What a fresh process would take as its machine root, chosen in a child with exactly `env` as
// its environment and, when `uid` is given, running as that user: the root, or "refused: " and
// the refusal line.
std::string RootChosenBy(const std::vector<std::string>& env, std::optional<uid_t> uid) {
    int channel[2];
    if (pipe(channel) != 0) return "pipe failed";
    const pid_t child = fork();
    // putenv keeps pointers into env's strings, which stay alive because the child leaves through
    // _exit without returning. _exit also skips the test framework's exit handlers. Codes 3 and 4
    // mark a failed setuid or a short write.
    if (child == 0) {
        close(channel[0]);
        clearenv();
        for (const auto& entry : env) putenv(const_cast<char*>(entry.c_str()));
        if (uid && setuid(*uid) != 0) _exit(3);
        const win::MachineRootChoice choice = win::ChooseMachineRoot();
        const std::string answer = choice.root ? choice.root->string() : "refused: " + choice.refusal;
        if (write(channel[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) _exit(4);
        _exit(0);
    }
    // The parent must close its write end or read never sees end of file. The text counts only if
    // the child exited with 0; otherwise the raw status is returned.
    close(channel[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child status " + std::to_string(status);
}

// A start without HOME (a service, cron, `env -i`) once put the root in a fixed folder of the shared
// temporary folder, which any local user could create first and fill with a registry of theirs.
TEST(MachineRootTest, WithoutHomeTheRootComesFromThePasswordDatabaseOrThereIsNone) {
    const passwd* self = getpwuid(getuid());
    ASSERT_NE(self, nullptr);
    const std::string ownHome = fs::path(self->pw_dir).string();
    const std::string ownRoot = (fs::path(ownHome) / ".local" / "share" / "report" / "machine").string();
    const struct {
        std::vector<std::string> env;
        std::string expected;   // a root, or the start of the refusal
    } rows[] = {
        {{"REPORT_MACHINE_ROOT=/srv/loja"}, "/srv/loja"},
        {{"XDG_DATA_HOME=/srv/data", "HOME=/home/x"}, "/srv/data/report/machine"},
        {{"XDG_DATA_HOME=relative", "HOME=/home/x"}, "/home/x/.local/share/report/machine"},
        {{"HOME=/home/x"}, "/home/x/.local/share/report/machine"},
        {{}, ownRoot},
        {{"HOME="}, ownRoot},
        {{"HOME=relative/home"}, ownRoot},
    };
    // REPORT_MACHINE_ROOT is taken as it stands. An absolute XDG_DATA_HOME comes before HOME, and
    // a relative one is ignored. An absent, empty or relative HOME gives way to the password
    // database's home.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.env.empty() ? std::string("(empty environment)") : row.env.front());
        EXPECT_EQ(RootChosenBy(row.env, std::nullopt), row.expected);
    }
    // A user whose entry names no existing home (a service account's "/nonexistent"), started
    // without HOME, gets no root at all: the line names both settings.
    if (getuid() != 0) GTEST_SKIP() << "running as another user needs root";
    // Running as another user needs root, and the check needs a user whose home folder does not
    // exist.
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || fs::is_directory(nobody->pw_dir)) GTEST_SKIP() << "no user without a home folder";
    const std::string refused = RootChosenBy({}, nobody->pw_uid);
    EXPECT_TRUE(refused.starts_with("refused: no machine root: set REPORT_MACHINE_ROOT")) << refused;
    EXPECT_NE(refused.find("HOME"), std::string::npos) << refused;
    // A HOME from the environment still wins for that user; only the password-database fallback is
    // refused.
    EXPECT_EQ(RootChosenBy({"HOME=/home/x"}, nobody->pw_uid), "/home/x/.local/share/report/machine");
}

}  // namespace
