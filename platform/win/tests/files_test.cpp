/*
 * Tests of the win file layer, run against a TempMachineRoot whose DriveC() is the host folder the
 * tests expect "C:\" to name. Each test builds files through host paths, acts through Windows
 * paths, and checks the result on the host or through the same layer. Failures are checked by the
 * runtime error number that ErrorNumberOf pulls from the raised error. The FilesTest fixture lays
 * out C:\LOJA01 once per test, and several tables run their rows in order, so a later row can
 * depend on what an earlier one left.
 */
#include "platform/win/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/win/error.h"
#include "platform/win/testing/raises.h"
#include "platform/win/testing/temp_machine_root.h"

namespace {
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Parent folders are made first, so a target under folders that do not exist yet (WINDOWS\SYSTEM)
// can be written; binary mode keeps the bytes as given.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as bytes through its stream buffer.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The civil time is taken as local time by LocalTimeT and must convert; access and modification
// times are both set to that whole second, with zero nanoseconds, e.g. {2001, 2, 3, 4, 5, 6} in
// the copy test.
void SetModified(const fs::path& path, const win::CivilTime& t) {
    const auto seconds = win::LocalTimeT(t);
    ASSERT_TRUE(seconds);
    const timespec times[2] = {{*seconds, 0}, {*seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

using win::testing::ErrorNumberOf;

// An empty name ends a search, so First followed by Next until "" collects every match in the
// order the search gives.
Names SearchAll(const std::string& pattern) {
    win::DirectorySearch search;
    Names names;
    for (auto name = search.First(pattern); !name.empty(); name = search.Next()) names.push_back(name);
    return names;
}

// C:\LOJA01 holds files of several cases and extensions, a hidden file, a folder and a link to a
// folder named like files, and a link to a file.
class FilesTest : public ::testing::Test {
protected:
    // Each file holds its own name as text, so readme.txt is 10 bytes long. DIR.OCX and
    // dirlink.ocx are folders named like files, which searches and file tests must skip; link.ocx
    // points to a file and counts as one.
    void SetUp() override {
        for (const char* name : {"A.OCX", "b.ocx", "Zeta.OCX", "readme.txt", "NOEXT", ".hidden.ocx"}) {
            Write(loja() / name, name);
        }
        fs::create_directories(loja() / "DIR.OCX");
        fs::create_symlink(loja() / "A.OCX", loja() / "link.ocx");
        fs::create_directory_symlink(loja() / "DIR.OCX", loja() / "dirlink.ocx");
    }
    fs::path loja() const { return root_.DriveC() / "LOJA01"; }

    win::testing::TempMachineRoot root_;
};

// Names come back ordered without regard to case (NOEXT sorts between link.ocx and readme.txt).
// "*." matches only names without a dot, a bare folder with a trailing backslash matches
// everything, and .hidden.ocx is never found, even by its exact name.
TEST_F(FilesTest, DirectorySearchFindsNormalFilesInNameOrder) {
    const Names all{"A.OCX", "b.ocx", "link.ocx", "NOEXT", "readme.txt", "Zeta.OCX"};
    const struct {
        const char* pattern;
        Names names;
    } rows[] = {
        {"C:\\LOJA01\\*.OCX", {"A.OCX", "b.ocx", "link.ocx", "Zeta.OCX"}},
        {"c:\\loja01\\*.*", all},
        {"C:\\LOJA01\\*", all},
        {"C:\\LOJA01\\", all},
        {"C:\\LOJA01\\*.", {"NOEXT"}},
        {"C:\\LOJA01\\noext.*", {"NOEXT"}},
        {"C:\\LOJA01\\?.ocx", {"A.OCX", "b.ocx"}},
        {"C:\\LOJA01\\*e*", {"NOEXT", "readme.txt", "Zeta.OCX"}},
        {"C:\\LOJA01\\a.ocx", {"A.OCX"}},
        {"C:/LOJA01/B.OCX", {"b.ocx"}},
        {"C:\\LOJA01\\.hidden.ocx", {}},
        {"C:\\LOJA01\\DIR.OCX", {}},
        {"C:\\LOJA01\\dirlink.ocx", {}},
        {"C:\\Missing\\*.OCX", {}},
        {"Q:\\*.OCX", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(SearchAll(row.pattern), row.names) << row.pattern;
}

// Next before any First raises 5. Once a search is spent, Next keeps returning "", and any First
// starts over, including one whose folder does not exist.
TEST_F(FilesTest, DirectorySearchContinuesUntilEmptyAndRestartsOnANewPattern) {
    win::DirectorySearch search;
    EXPECT_EQ(ErrorNumberOf([&] { search.Next(); }), 5);
    EXPECT_EQ(search.First("C:\\LOJA01\\?.OCX"), "A.OCX");
    EXPECT_EQ(search.Next(), "b.ocx");
    EXPECT_EQ(search.Next(), "");
    EXPECT_EQ(search.Next(), "");
    EXPECT_EQ(search.First("C:\\LOJA01\\z*"), "Zeta.OCX");
    EXPECT_EQ(search.First("C:\\Missing\\*"), "");
    EXPECT_EQ(search.Next(), "");
}

// Every bad name raises 52: an empty pattern, a '|' or '<', a wildcard in the folder part, or a
// colon past the drive.
TEST_F(FilesTest, InvalidPatternsRaiseBadFileName) {
    for (const char* pattern : {"", "C:\\LOJA01\\a|b", "C:\\*\\x.ocx", "C:\\LOJA01\\a<b", "C:\\a\\b:c"}) {
        EXPECT_EQ(ErrorNumberOf([&] { win::DirectorySearch().First(pattern); }), 52) << pattern;
    }
}

// "*.*" matches a name without a dot, and "*." matches only such names. Accented letters compare
// without case. An empty pattern matches nothing, while "*" matches even an empty name.
TEST(MatchesPatternTest, WildcardsMatchWithoutCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } rows[] = {
        {"ZMTEXT32.OCX", "*.ocx", true},  {"zmtext32.ocx", "ZM*32.OCX", true},
        {"a.b.c", "*.c", true},           {"a.b.c", "a.*", true},
        {"abc", "*.*", true},             {"abc", "abc.*", true},
        {"abc", "*.", true},              {"a.bc", "*.", false},
        {"ab", "a?", true},               {"a", "a?", false},
        {"Ação.txt", "AÇÃO.TXT", true},   {"Ação.txt", "a??o.*", true},
        {"x.ocxx", "*.ocx", false},       {"readme", "r*m*e", true},
        {"", "*", true},                  {"abc", "", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(win::MatchesPattern(row.name, row.pattern), row.matches) << row.name << " " << row.pattern;
    }
}

// A hidden file is neither a file nor a folder; a link to a file is a file, and folder names match
// without case.
TEST_F(FilesTest, ExistenceTestsTellFilesFromFolders) {
    const struct {
        const char* path;
        bool file;
        bool folder;
    } rows[] = {
        {"C:\\LOJA01\\a.ocx", true, false},      {"C:\\LOJA01\\link.OCX", true, false},
        {"C:\\LOJA01\\.hidden.ocx", false, false}, {"C:\\LOJA01\\dir.ocx", false, true},
        {"C:\\loja01", false, true},             {"C:\\LOJA01\\none", false, false},
        {"Q:\\x", false, false},                 {"C:\\a|b", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(win::FileExists(row.path), row.file) << row.path;
        EXPECT_EQ(win::FolderExists(row.path), row.folder) << row.path;
    }
}

// The stream still open on the old target keeps reading "old library" after the copy, which holds
// only if the copy put a new file in place by rename and did not write over the old one. The copy
// to "A.OCX" keeps the existing name "a.ocx", and the search shows no second name.
TEST_F(FilesTest, CopyKeepsTheSourceDateAndReplacesTheTargetByRename) {
    const win::CivilTime when{2001, 2, 3, 4, 5, 6};
    SetModified(loja() / "A.OCX", when);
    const auto target = root_.DriveC() / "WINDOWS" / "SYSTEM" / "a.ocx";
    Write(target, "old library");
    std::ifstream mapped(target, std::ios::binary);   // as a running program holds it

    win::CopyFile("C:\\LOJA01\\A.OCX", "C:\\WINDOWS\\SYSTEM\\A.OCX");

    EXPECT_EQ(Read(target), "A.OCX");
    EXPECT_EQ(win::FileDateTime("c:\\windows\\system\\a.ocx"), when);
    EXPECT_EQ(SearchAll("C:\\WINDOWS\\SYSTEM\\*"), Names{"a.ocx"});   // no second name, no temporary
    std::string old;
    std::getline(mapped, old);
    EXPECT_EQ(old, "old library");
}

// A library kept from other accounts, or shared with a group of stations, keeps its permissions when
// a newer copy replaces it; a new copy takes its source's.
TEST_F(FilesTest, ACopyOverAFileKeepsThatFilesModeAndANewCopyTakesTheSources) {
    // Each pass writes a fresh target with another mode; the copy must keep that mode and ignore
    // the source's 0644. The copy to C:\B.OCX has no target to keep, so it takes the source's
    // 0640.
    const auto target = root_.DriveC() / "WINDOWS" / "SYSTEM" / "A.OCX";
    const auto source = loja() / "A.OCX";
    ::chmod(source.c_str(), 0644);
    for (const mode_t mode : {mode_t{0600}, mode_t{0660}, mode_t{0750}}) {
        Write(target, "old library");
        ::chmod(target.c_str(), mode);
        win::CopyFile("C:\\LOJA01\\A.OCX", "C:\\WINDOWS\\SYSTEM\\A.OCX");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(Read(target), "A.OCX");
    }
    ::chmod(source.c_str(), 0640);
    win::CopyFile("C:\\LOJA01\\A.OCX", "C:\\B.OCX");
    struct stat info {};
    ASSERT_EQ(::stat((root_.DriveC() / "B.OCX").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A copy dated on request, and a date moved from one file onto another, to the nanosecond the file
// system keeps: what a copy that must still be completed is marked with.
TEST_F(FilesTest, ACopyCanBeDatedAndADateMovedExactly) {
    // One second back plus 123 ns checks that the stored date keeps nanoseconds. A missing file
    // raises 53 and an unknown drive raises 68.
    const win::FileTime source = win::FileModified("C:\\LOJA01\\A.OCX");
    const win::FileTime earlier = source - std::chrono::seconds(1) + std::chrono::nanoseconds(123);
    win::CopyFile("C:\\LOJA01\\A.OCX", "C:\\B.OCX", earlier);
    EXPECT_EQ(win::FileModified("c:\\b.ocx"), earlier);
    EXPECT_EQ(Read(root_.DriveC() / "B.OCX"), "A.OCX");
    win::SetFileModified("C:\\B.OCX", source);
    EXPECT_EQ(win::FileModified("C:\\B.OCX"), source);
    EXPECT_EQ(ErrorNumberOf([] { win::FileModified("C:\\LOJA01\\none.ocx"); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { win::SetFileModified("C:\\LOJA01\\none.ocx", source); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { win::SetFileModified("Q:\\a.ocx", source); }), 68);
}

TEST_F(FilesTest, CopyFailuresRaiseTheRuntimeNumbers) {
    const struct {
        const char* from;
        const char* to;
        long number;
    } rows[] = {
        {"C:\\LOJA01\\none.ocx", "C:\\x.ocx", 53},
        {"C:\\NOFOLDER\\a.ocx", "C:\\x.ocx", 53},
        {"C:\\LOJA01\\a.ocx", "C:\\NOFOLDER\\x.ocx", 76},
        {"C:\\LOJA01\\a.ocx", "C:\\LOJA01\\DIR.OCX", 75},
        {"C:\\LOJA01\\DIR.OCX", "C:\\x.ocx", 75},
        {"Q:\\a.ocx", "C:\\x.ocx", 68},
        {"C:\\LOJA01\\a.ocx", "C:\\LOJA01\\", 75},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ErrorNumberOf([&] { win::CopyFile(row.from, row.to); }), row.number) << row.from << " " << row.to;
    }
    EXPECT_EQ(SearchAll("C:\\*"), Names{});
}

TEST_F(FilesTest, CopyIntoAFolderWithoutWritePermissionIsPermissionDenied) {
    // Root ignores the folder's mode, so the 70 expected below could not happen.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::create_directories(root_.DriveC() / "LOCKED");
    fs::permissions(root_.DriveC() / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ErrorNumberOf([] { win::CopyFile("C:\\LOJA01\\A.OCX", "C:\\LOCKED\\A.OCX"); }), 70);
    // Deleting a missing file in the locked folder still raises 53, not 70.
    EXPECT_EQ(ErrorNumberOf([] { win::DeleteFile("C:\\LOCKED\\none"); }), 53);
    // Write permission is given back so that the machine root can be removed after the test.
    fs::permissions(root_.DriveC() / "LOCKED", fs::perms::owner_all);
}

// The rows run in order: the second delete of b.OCX raises 53 because the first removed it.
// Renaming onto zeta.ocx raises 58 because Zeta.OCX exists under another case. A rename that
// changes only the case succeeds, which the checks after the loop confirm. CreateFolder raises 75
// on an existing folder and 76 when the parent is missing.
TEST_F(FilesTest, DateLengthDeleteRenameAndCreateFolder) {
    EXPECT_EQ(win::FileLength("C:\\LOJA01\\readme.TXT"), 10u);
    const struct {
        std::function<void()> action;
        long number;
    } rows[] = {
        {[] { win::FileDateTime("C:\\LOJA01\\none"); }, 53},
        {[] { win::FileLength("C:\\LOJA01\\DIR.OCX"); }, 53},
        {[] { win::DeleteFile("C:\\LOJA01\\none"); }, 53},
        {[] { win::DeleteFile("C:\\LOJA01\\DIR.OCX"); }, 53},
        {[] { win::DeleteFile("C:\\LOJA01\\b.OCX"); }, 0},
        {[] { win::DeleteFile("C:\\LOJA01\\b.OCX"); }, 53},
        {[] { win::RenameFile("C:\\LOJA01\\none", "C:\\LOJA01\\x"); }, 53},
        {[] { win::RenameFile("C:\\LOJA01\\A.OCX", "C:\\LOJA01\\zeta.ocx"); }, 58},
        {[] { win::RenameFile("C:\\LOJA01\\A.OCX", "C:\\NOFOLDER\\A.OCX"); }, 76},
        {[] { win::RenameFile("C:\\LOJA01\\readme.txt", "C:\\LOJA01\\README.TXT"); }, 0},
        {[] { win::CreateFolder("C:\\LOJA01"); }, 75},
        {[] { win::CreateFolder("C:\\NOFOLDER\\SUB"); }, 76},
        {[] { win::CreateFolder("C:\\Nova"); }, 0},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(ErrorNumberOf(rows[i].action), rows[i].number) << i;
    EXPECT_TRUE(fs::exists(loja() / "README.TXT"));
    EXPECT_FALSE(fs::exists(loja() / "readme.txt"));
    EXPECT_TRUE(fs::is_directory(root_.DriveC() / "Nova"));
}

}  // namespace
