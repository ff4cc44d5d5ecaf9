/*
 * Runs the runtime's file operations on Windows paths. Each path goes through HostPath to a host
 * path, and each failed system call goes through RaiseErrno, which turns errno into a runtime
 * number. Directory search collects and sorts every match in First, and Next then hands the names
 * out one at a time. CopyFile writes into a TemporaryFile beside the target, gives it mode and
 * times, syncs it, renames it over the target and then calls SyncFolder on the target's folder.
 * Pattern matching folds both sides to code points before Glob runs, then tries the two dot rules.
 */
#include "platform/win/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/win/atomic_write.h"
#include "platform/win/cp1252.h"
#include "platform/win/error.h"
#include "platform/win/paths.h"

namespace win {
namespace {
namespace fs = std::filesystem;

// The runtime's number for a failed system call; `missing` is what absence means to the caller.
[[noreturn]] void RaiseErrno(int error, long missing) {
    // ENOENT raises the caller's `missing`, so the same errno reads as file not found for a file
    // and path not found for a folder.
    switch (error) {
        case ENOENT: Raise(missing);
        case ENOTDIR: Raise(err::PathNotFound);
        case EACCES: case EPERM: case EROFS: case ETXTBSY: Raise(err::PermissionDenied);
        case EEXIST: Raise(err::FileAlreadyExists);
        case EXDEV: Raise(74);   // "Can't rename with different drive"
        case ENOSPC: Raise(61);  // "Disk full"
        case ENAMETOOLONG: Raise(err::BadFileName);
        default: Raise(err::PathFileAccessError);
    }
}

// Uses stat, not lstat, so a link reports what it points to.
struct stat StatOrRaise(const fs::path& host, long missing) {
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) RaiseErrno(errno, missing);
    return info;
}

// "." and ".." also count as hidden.
bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// A name that a Windows path can spell.
bool HasWindowsForm(const std::string& name) {
    // The unsigned cast lets bytes at 0x80 and above, such as those of multibyte names, pass
    // instead of reading as negative control bytes.
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos;
    });
}

// On a mismatch the last * takes one more character and matching resumes after it. For "ab.c"
// against "*.c", the star first takes nothing, '.' fails against 'a' and then 'b', so the star
// takes "ab", and ".c" matches.
bool Glob(std::u32string_view name, std::u32string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::u32string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

// Only the last component is checked, so * and ? pass, while control bytes and < > " | : raise 52.
void CheckPatternName(std::string_view name) {
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("<>\"|:").find(c) != std::string_view::npos) {
            Raise(err::BadFileName);
        }
    }
}

// A failure to open or step through the folder ends the listing quietly with what was gathered.
std::vector<std::string> MatchingFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        std::error_code statusError;
        // A failed status counts as not a regular file, and status follows links, so a link to a
        // normal file is listed.
        if (IsHidden(name) || !HasWindowsForm(name) || !fs::is_regular_file(it->status(statusError))) {
            continue;
        }
        if (MatchesPattern(name, pattern)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto fa = FoldedCodePoints(a), fb = FoldedCodePoints(b);
        // Names that fold alike, such as "a" and "A", fall back to byte order, so the order does
        // not depend on the folder.
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

// Removes a temporary file unless it was renamed into place. It is made beside `besides` with the
// bits and group of `like` before its first byte, under a name that tells which process made it,
// so that what a process killed while it copied left is removed by the next copy.
class TemporaryFile {
public:
    // Leftovers of killed copies are removed before this copy's name is taken. A failed create
    // raises path not found.
    TemporaryFile(const fs::path& besides, const fs::path& like) {  // 0600 when `like` is missing
        RemoveAbandonedTemporaries(besides, "copy");
        path_ = TemporaryBeside(besides, "copy").string();
        fd_ = CreateLike(like, path_);
        if (fd_ < 0) RaiseErrno(errno == ENOENT ? ENOTDIR : errno, err::PathNotFound);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        // Every raise between construction and RenameTo unlinks the partial copy here.
        if (!kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    void RenameTo(const fs::path& target) {
        // The descriptor is cleared before the check, so a raise leaves nothing for the destructor
        // to close twice. A write error that close reports also stops the rename.
        const int closeResult = ::close(std::exchange(fd_, -1));
        if (closeResult != 0) RaiseErrno(errno, err::PathFileAccessError);
        if (::rename(path_.c_str(), target.c_str()) != 0) RaiseErrno(errno, err::PathNotFound);
        kept_ = true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool kept_ = false;
};

void CopyContent(int from, int to) {
    char buffer[65536];
    while (true) {
        const auto got = ::read(from, buffer, sizeof buffer);
        // A read cut short by a signal is retried; only other failures raise.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) RaiseErrno(errno, err::PathFileAccessError);
        if (got == 0) return;
        if (!WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)))) {
            RaiseErrno(errno, err::PathFileAccessError);
        }
    }
}

// Closes a descriptor at the end of its scope.
struct FdGuard {
    int fd;
    ~FdGuard() { if (fd >= 0) ::close(fd); }
};

}  // namespace

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    const auto n = FoldedCodePoints(name);
    const auto p = FoldedCodePoints(pattern);
    // A plain glob match wins. The dot rules apply only to names that have no dot.
    if (Glob(n, p)) return true;
    const bool noDot = n.find(U'.') == std::u32string::npos;
    // "NAME.*" also matches "NAME", and "*." matches the names without an extension.
    if (noDot && p.size() >= 2 && p.ends_with(U".*")) return Glob(n, std::u32string_view(p).substr(0, p.size() - 2));
    if (noDot && p.size() >= 2 && p.back() == U'.') return Glob(n, std::u32string_view(p).substr(0, p.size() - 1));
    return false;
}

std::string DirectorySearch::First(std::string_view pattern) {
    if (pattern.empty()) Raise(err::BadFileName);
    auto split = pattern.find_last_of("\\/");
    // "C:X*.TXT" splits after the colon into folder "C:" and name "X*.TXT".
    if (split == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') split = 1;
    const auto folder = split == std::string_view::npos ? std::string_view{} : pattern.substr(0, split + 1);
    auto name = split == std::string_view::npos ? pattern : pattern.substr(split + 1);
    if (name.empty()) name = "*";
    // Raises before the state is reset, so an invalid pattern leaves the previous search for Next.
    CheckPatternName(name);
    names_.clear();
    next_ = 0;
    started_ = true;
    fs::path host;
    try {
        host = folder.empty() ? fs::current_path() : HostPath(folder);
    } catch (const RuntimeError& e) {
        // Only an unmapped drive or a missing folder gives ""; other errors propagate.
        if (e.Number() != err::DeviceUnavailable && e.Number() != err::PathNotFound) throw;
        return {};
    }
    names_ = MatchingFiles(host, name);
    return Next();
}

std::string DirectorySearch::Next() {
    if (!started_) Raise(err::InvalidProcedureCall);
    // Past the end it keeps returning "".
    return next_ < names_.size() ? names_[next_++] : std::string();
}

bool FileExists(std::string_view windowsPath) {
    try {
        const auto host = HostPath(windowsPath);
        std::error_code ec;
        // The hidden check looks only at the last name, as MatchingFiles does.
        return fs::is_regular_file(host, ec) && !IsHidden(host.filename().string());
    } catch (const RuntimeError&) {
        return false;
    }
}

bool FolderExists(std::string_view windowsPath) {
    try {
        std::error_code ec;
        return fs::is_directory(HostPath(windowsPath), ec);
    } catch (const RuntimeError&) {
        return false;
    }
}

CivilTime FileDateTime(std::string_view windowsPath) {
    // Only tv_sec is used, so the time is cut to whole seconds.
    return LocalCivilTime(StatOrRaise(HostPath(windowsPath), err::FileNotFound).st_mtim.tv_sec);
}

std::uint64_t FileLength(std::string_view windowsPath) {
    const auto info = StatOrRaise(HostPath(windowsPath), err::FileNotFound);
    // A folder reads as a missing file, as the runtime treats it.
    if (S_ISDIR(info.st_mode)) Raise(err::FileNotFound);
    return static_cast<std::uint64_t>(info.st_size);
}

FileTime FileModified(std::string_view windowsPath) {
    std::error_code ec;
    const FileTime modified = fs::last_write_time(HostPath(windowsPath), ec);
    if (ec) RaiseErrno(ec.value(), err::FileNotFound);
    return modified;
}

void SetFileModified(std::string_view windowsPath, FileTime modified) {
    std::error_code ec;
    fs::last_write_time(HostPath(windowsPath), modified, ec);
    if (ec) RaiseErrno(ec.value(), err::FileNotFound);
}

void CopyFile(std::string_view from, std::string_view to, std::optional<FileTime> modified) {
    const auto source = HostPath(from);
    const FdGuard in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    // A component that is not a folder raises file not found rather than path not found.
    if (in.fd < 0) RaiseErrno(errno == ENOTDIR ? ENOENT : errno, err::FileNotFound);
    struct stat info {};
    // A source that is not a normal file, such as a device or a folder, raises 75 before the
    // target is touched.
    if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) Raise(err::PathFileAccessError);
    const auto target = HostPath(to);
    std::error_code ec;
    if (fs::is_directory(target, ec)) Raise(err::PathFileAccessError);
    TemporaryFile copy(target, target);   // private until the source's bits are given to a new file
    CopyContent(in.fd, copy.Fd());
    // The access time always comes from the source; only the modification time can be given.
    timespec times[2] = {info.st_atim, info.st_mtim};
    if (modified) {
        using namespace std::chrono;
        const auto since = duration_cast<nanoseconds>(file_clock::to_sys(*modified).time_since_epoch());
        // floor keeps tv_nsec within 0 to 999999999: -0.5 s gives seconds -1 and 500000000 ns.
        const auto seconds = floor<std::chrono::seconds>(since);
        times[1].tv_sec = static_cast<std::time_t>(seconds.count());
        times[1].tv_nsec = static_cast<long>((since - seconds).count());
    }
    // A new file takes the source's permissions; a file replaced keeps its own, as one written
    // over in place would (a library kept from other accounts stays so).
    if (::fchmod(copy.Fd(), info.st_mode & 07777) != 0 || ::futimens(copy.Fd(), times) != 0 ||
        ::fsync(copy.Fd()) != 0 || !KeepModeOf(target, copy.Path())) {
        RaiseErrno(errno, err::PathFileAccessError);
    }
    copy.RenameTo(target);
    SyncFolder(target.parent_path());
}

void DeleteFile(std::string_view windowsPath) {
    const auto host = HostPath(windowsPath);
    struct stat info {};
    // lstat, so a link is deleted itself, never its target.
    if (::lstat(host.c_str(), &info) != 0) RaiseErrno(errno == ENOTDIR ? ENOENT : errno, err::FileNotFound);
    if (S_ISDIR(info.st_mode)) Raise(err::FileNotFound);
    if (::unlink(host.c_str()) != 0) RaiseErrno(errno, err::FileNotFound);
}

void RenameFile(std::string_view from, std::string_view to) {
    const auto source = HostPath(from);
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) RaiseErrno(errno == ENOTDIR ? ENOENT : errno, err::FileNotFound);
    auto target = HostPath(to);
    std::error_code ec;
    // symlink_status counts a dangling link as existing, so it is not silently replaced.
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (!fs::equivalent(source, target, ec)) Raise(err::FileAlreadyExists);
        // The same file under another case: take the name as written this time.
        const auto written = to.substr(to.find_last_of("\\/:") + 1);
        target = target.parent_path() / std::string(written);
    }
    if (::rename(source.c_str(), target.c_str()) != 0) RaiseErrno(errno, err::PathNotFound);
}

void CreateFolder(std::string_view windowsPath) {
    const auto host = HostPath(windowsPath);
    if (::mkdir(host.c_str(), 0777) != 0) {
        // EEXIST becomes EIO, which falls to the default, so an existing folder raises 75, not 58.
        RaiseErrno(errno == EEXIST ? EIO : errno, err::PathNotFound);
    }
}

}  // namespace win
