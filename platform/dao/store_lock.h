// The lock file beside a database file, and the hold an engine keeps on the file through it.
//
// Beside each database file "X" held by some engine lies the hidden file ".X.lck" (directory
// searches never list it), removed by the last holder. Open file description locks
// (F_OFD_SETLK) on it die with the descriptor that holds them, so a killed holder never leaves a
// stale lock:
//   byte 0          read lock while the file is open shared, write lock while it is open
//                   exclusive, repaired or compacted;
//   byte 1 + h      write lock while a table (h = a hash of its folded name) is held deny-write;
//   kRemovalByte    write lock while a holder that may be the last removes the lock file.
// A rename or delete of the database file while byte 0 is locked must fail (FileHeldOpen).
//
// The lock file takes the database file's permission bits (read and write ones) and group when
// it is made, so that every user who may write the database may lock it. A lock file that is
// there but cannot be opened, that is a symbolic link (never followed) or that is no regular file
// means the file cannot be locked: the hold is refused with 3045, never taken without a lock. Only
// where the folder lets no lock file be made (a read-only folder, so no other engine can make one
// either) is a hold taken without one.
//
// Removing the lock file: the last holder takes kRemovalByte, then byte 0 for writing (refused
// while anyone else holds the file), unlinks the file and closes it. An opener refused byte 0
// while kRemovalByte is held waits for the removal to end, however long the remover takes, then
// opens the file that is there; a holder's lock on byte 0 alone still refuses it at once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace dao {

// The lock file beside a database file.
std::filesystem::path LockFilePath(const std::filesystem::path& hostPath);

// The byte of the lock file that a deny-write hold of `table` locks.
off_t TableLockByte(std::string_view table);

// Takes (F_RDLCK, F_WRLCK) or drops (F_UNLCK) the lock of one byte of a lock file opened as `fd`,
// without waiting; false when another open file description holds a conflicting lock.
bool LockFileByte(int fd, short type, off_t byte);

// True when another open file description holds byte 0 of `hostPath`'s lock file, i.e. some
// engine has the database open (file operations refuse to rename or delete it then).
bool FileHeldOpen(const std::filesystem::path& hostPath);

// Opens the lock file of `hostPath` that exists, for a lock of its own (a deny-write hold):
// never follows a symbolic link, never opens anything but a regular file. -1 with errno set
// otherwise (ENOENT when there is none).
int OpenExistingLockFile(const std::filesystem::path& hostPath);

// One hold on a database file through its lock file: shared (a read lock on byte 0) or exclusive
// (a write lock). An open takes one for its connection; the repair and the compaction take an
// exclusive one from their check of the file to the rename that ends them, so that no engine opens
// the file meanwhile. Released (the lock file removed by the last holder) when destroyed.
class StoreLock {
public:
    StoreLock() = default;
    // Raises 3045 naming `windowsPath` when another holder's lock refuses this one or the lock
    // file cannot be used (see above).
    StoreLock(const std::filesystem::path& hostPath, std::string_view windowsPath, bool exclusive);
    ~StoreLock();
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // The descriptor whose lock is the hold; -1 when the folder allows no lock file.
    int Fd() const { return fd_; }
    const std::filesystem::path& HostPath() const { return hostPath_; }

    // For a process about to end at once: the descriptor closed without removing the lock file,
    // whose path is returned (empty when nothing was held); see RemoveLockFileIfUnheld.
    std::filesystem::path Abandon();

private:
    void Release();

    std::filesystem::path hostPath_;
    int fd_ = -1;
};

// Removes `hostPath`'s lock file unless some engine holds it, by the protocol above.
void RemoveLockFileIfUnheld(const std::filesystem::path& lockFile);

}  // namespace dao
