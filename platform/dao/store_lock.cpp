#include "platform/dao/store_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "platform/dao/collation.h"
#include "platform/dao/errors.h"
#include "platform/win/atomic_write.h"

namespace dao {
namespace {

// How often a lock that another holder keeps (not one being removed) is tried again before the
// file is reported in use: a holder of byte 0 that is only passing (another opener's check) lets
// go within microseconds.
constexpr int kLockAttempts = 20;

// Beyond every table's byte (TableLockByte stays below 2^30 + 1).
constexpr off_t kRemovalByte = off_t{1} << 40;

bool ProbeByte(int fd, off_t byte) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Whether `fd` is still the file at `path` (a last holder may have removed it meanwhile).
bool IsFileAt(int fd, const std::filesystem::path& path) {
    struct stat held {}, current {};
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &current) == 0 && held.st_ino == current.st_ino &&
           held.st_dev == current.st_dev;
}

// Opens an existing lock file: no link followed, nothing but a regular file, and an open that
// never waits (a FIFO put there would otherwise block it).
int OpenLockFileAt(const std::filesystem::path& path, int access) {
    const int fd = open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// What making the lock file came to.
enum class Made { Yes, Raced, Impossible };

// Makes the lock file whole before anyone can open it: a new file with the database file's read
// and write bits and group, linked to the lock file's name only once it has them.
Made MakeLockFile(const std::filesystem::path& hostPath, const std::filesystem::path& path, int& fd) {
    const auto fresh = win::TemporaryBeside(path, "new");
    fd = win::CreateLike(hostPath, fresh, 0666);
    if (fd < 0) return Made::Impossible;
    const int linked = link(fresh.c_str(), path.c_str());
    const int linkErrno = errno;
    unlink(fresh.c_str());
    if (linked == 0) return Made::Yes;
    close(fd);
    fd = -1;
    return linkErrno == EEXIST ? Made::Raced : Made::Impossible;
}

// Waits while a holder removes the lock file `fd` is (it holds kRemovalByte meanwhile).
void AwaitRemoval(int fd) {
    if (!ProbeByte(fd, kRemovalByte)) return;
    struct flock wait {};
    wait.l_type = F_RDLCK;
    wait.l_whence = SEEK_SET;
    wait.l_start = kRemovalByte;
    wait.l_len = 1;
    while (fcntl(fd, F_OFD_SETLKW, &wait) != 0 && errno == EINTR) {
    }
    LockFileByte(fd, F_UNLCK, kRemovalByte);
}

// Removes the lock file `fd` is when nobody else holds it (see the header). A removal already
// under way, or an opener waiting on one, leaves it to them.
void RemoveIfLast(int fd, const std::filesystem::path& path) {
    if (!LockFileByte(fd, F_WRLCK, kRemovalByte)) return;
    if (LockFileByte(fd, F_WRLCK, 0) && IsFileAt(fd, path)) unlink(path.c_str());
}

// The descriptor holding byte 0 of `hostPath`'s lock file; -1 where no lock file can be made.
int TakeHold(const std::filesystem::path& hostPath, std::string_view windowsPath, bool exclusive) {
    const auto path = LockFilePath(hostPath);
    for (int refusals = 0;;) {
        int fd = OpenLockFileAt(path, O_RDWR);
        // A shared hold needs a read lock only, which a file open for reading carries.
        if (fd < 0 && errno == EACCES && !exclusive) fd = OpenLockFileAt(path, O_RDONLY);
        if (fd < 0 && errno == ENOENT) {
            const Made made = MakeLockFile(hostPath, path, fd);
            if (made == Made::Raced) continue;
            if (made == Made::Impossible) return -1;  // a read-only folder: nobody can lock beside the file
        }
        if (fd < 0) RaiseJet(jet::FileInUse, windowsPath);
        const bool locked = LockFileByte(fd, exclusive ? F_WRLCK : F_RDLCK, 0);
        if (!locked) AwaitRemoval(fd);
        const bool current = IsFileAt(fd, path);
        if (locked && current) return fd;
        close(fd);
        if (!current) continue;  // removed by its last holder meanwhile: lock the file now there
        if (++refusals >= kLockAttempts) RaiseJet(jet::FileInUse, windowsPath);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace

std::filesystem::path LockFilePath(const std::filesystem::path& hostPath) {
    return hostPath.parent_path() / ("." + hostPath.filename().string() + ".lck");
}

bool LockFileByte(int fd, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

off_t TableLockByte(std::string_view table) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : JetFold(table)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return 1 + static_cast<off_t>(hash % 1000000007ULL);
}

bool FileHeldOpen(const std::filesystem::path& hostPath) {
    const int fd = OpenLockFileAt(LockFilePath(hostPath), O_RDONLY);
    if (fd < 0) return errno != ENOENT;  // a lock file that cannot be looked into may be held
    const bool held = ProbeByte(fd, 0);
    close(fd);
    return held;
}

int OpenExistingLockFile(const std::filesystem::path& hostPath) {
    const int fd = OpenLockFileAt(LockFilePath(hostPath), O_RDWR);
    if (fd >= 0 || errno != EACCES) return fd;
    return OpenLockFileAt(LockFilePath(hostPath), O_RDONLY);
}

void RemoveLockFileIfUnheld(const std::filesystem::path& lockFile) {
    const int fd = OpenLockFileAt(lockFile, O_RDWR);
    if (fd < 0) return;
    RemoveIfLast(fd, lockFile);
    close(fd);
}

StoreLock::StoreLock(const std::filesystem::path& hostPath, std::string_view windowsPath, bool exclusive)
    : hostPath_(hostPath), fd_(TakeHold(hostPath, windowsPath, exclusive)) {}

StoreLock::~StoreLock() { Release(); }

StoreLock::StoreLock(StoreLock&& other) noexcept
    : hostPath_(std::move(other.hostPath_)), fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        Release();
        hostPath_ = std::move(other.hostPath_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void StoreLock::Release() {
    if (fd_ < 0) return;
    RemoveIfLast(fd_, LockFilePath(hostPath_));
    close(fd_);
    fd_ = -1;
}

std::filesystem::path StoreLock::Abandon() {
    if (fd_ < 0) return {};
    close(std::exchange(fd_, -1));
    return LockFilePath(hostPath_);
}

}  // namespace dao
