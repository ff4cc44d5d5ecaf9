#include "platform/win/atomic_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <random>
#include <string>

namespace win {

namespace {

// The mode and group a replacement takes from the file it replaces; 0644 and no group for a
// new file.
struct Ownership {
    mode_t mode = 0644;
    gid_t group = static_cast<gid_t>(-1);
};

Ownership OwnershipOf(const std::filesystem::path& file) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) != 0) return {};
    return {static_cast<mode_t>(existing.st_mode & 07777), existing.st_gid};
}

// Sets the mode after the group: a group change by a process that is not root clears the
// set-group-id bit, which the mode then restores.
bool Apply(int fd, const Ownership& ownership) {
    if (ownership.group != static_cast<gid_t>(-1)) {
        struct stat now {};
        if (::fstat(fd, &now) == 0 && now.st_gid != ownership.group) {
            (void)::fchown(fd, static_cast<uid_t>(-1), ownership.group);  // only where permitted
        }
    }
    return ::fchmod(fd, ownership.mode) == 0;
}

}  // namespace

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

// "<target's name>.<tag>.<host>.": what every temporary name of this host for `target` begins with.
std::string TemporaryPrefix(const std::filesystem::path& target, std::string_view tag) {
    char host[64] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    std::string prefix = target.filename().string();
    prefix += '.';
    prefix += tag;
    prefix += '.';
    prefix += host[0] ? host : "host";
    prefix += '.';
    return prefix;
}

}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target, std::string_view tag) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string name =
        TemporaryPrefix(target, tag) + std::to_string(::getpid()) + '.' + std::to_string(random() % 1000000000);
    return target.parent_path() / name;
}

void RemoveAbandonedTemporaries(const std::filesystem::path& target, std::string_view tag) {
    const std::string prefix = TemporaryPrefix(target, tag);
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t digits = name.find_first_not_of("0123456789", prefix.size());
        if (digits == prefix.size() || digits == std::string::npos || name[digits] != '.') continue;
        // Digits past a process number's range are no process's: the file is not ours to judge.
        pid_t pid = 0;
        const auto [stop, failure] = std::from_chars(name.data() + prefix.size(), name.data() + digits, pid);
        if (failure != std::errc() || stop != name.data() + digits) continue;
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;   // alive, or not ours to judge
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

int CreateLike(const std::filesystem::path& original, const std::filesystem::path& file, unsigned mask) {
    Ownership ownership = OwnershipOf(original);
    if (::access(original.c_str(), F_OK) != 0) ownership.mode = 0600;
    // Its maker may always read and write it (a copy of a read-only file is written, then given
    // its bits); nobody else may do more than `original` lets them.
    ownership.mode = (ownership.mode & static_cast<mode_t>(mask)) | S_IRUSR | S_IWUSR;
    const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (!Apply(fd, ownership)) {
        const int savedErrno = errno;
        ::close(fd);
        ::unlink(file.c_str());
        errno = savedErrno;
        return -1;
    }
    return fd;
}

bool KeepModeOf(const std::filesystem::path& original, const std::filesystem::path& copy) {
    struct stat existing {};
    if (::stat(original.c_str(), &existing) != 0) return true;
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = Apply(fd, {static_cast<mode_t>(existing.st_mode & 07777), existing.st_gid});
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

bool ReplaceByRename(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    struct stat existing {};
    if (ok && ::stat(target.c_str(), &existing) == 0) {
        ok = Apply(fd, {static_cast<mode_t>(existing.st_mode & 07777), existing.st_gid});
    }
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        errno = savedErrno;
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    SyncFolder(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path());
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content) {
    RemoveAbandonedTemporaries(target, "write");   // what a process killed while it wrote left
    const std::string temporary = TemporaryBeside(target, "write").string();
    const int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = Apply(fd, OwnershipOf(target)) && WriteAll(fd, content) && ::fsync(fd) == 0;
    int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = savedErrno;
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

}  // namespace win
