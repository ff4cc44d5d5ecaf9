#include "platform/win/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/end_flag.h"

namespace win {

RegularFileContent ReadRegularFile(const std::filesystem::path& host) {
    RegularFileContent content;
    // O_NONBLOCK: opening a named pipe for reading returns at once instead of waiting for a
    // writer; O_NOCTTY: a terminal device under the name never becomes the controlling one.
    int fd = -1;
    do {
        fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !EndFlagged());
    if (fd < 0) {
        content.outcome = errno == ENOENT || errno == ENOTDIR ? FileOutcome::Absent : FileOutcome::Unreadable;
        return content;
    }
    content.outcome = FileOutcome::Unreadable;
    if (::fstat(fd, &content.info) != 0) {
        ::close(fd);
        return content;
    }
    if (!S_ISREG(content.info.st_mode)) {
        ::close(fd);
        content.outcome = FileOutcome::NotAFile;
        return content;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            content.outcome = FileOutcome::Read;
            break;
        } else if (errno != EINTR || EndFlagged()) {
            break;
        }
    }
    ::close(fd);
    return content;
}

}  // namespace win
