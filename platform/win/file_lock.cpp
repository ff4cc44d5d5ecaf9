#include "platform/win/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/end_flag.h"

namespace win {

ExclusiveFileLock::ExclusiveFileLock(std::mutex& threads, const std::filesystem::path& lockFile)
    : guard_(threads) {
    std::error_code ec;
    std::filesystem::create_directories(lockFile.parent_path(), ec);
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A wait that an end signal interrupts gives up: the lock is not held, and the program goes on
    // to its orderly end instead of waiting on another process for ever.
    while (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR || EndFlagged()) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

ExclusiveFileLock::~ExclusiveFileLock() {
    if (fd_ >= 0) ::close(fd_);   // closing the description releases its lock
}

}  // namespace win
