// Reading a whole file that someone else may have put in place: another program, another local
// user, an administrator. Only a regular file (or a link to one) is read. A named pipe, a device
// or a socket under a file's name is never opened for a blocking read: a pipe's open would wait
// for a writer that never comes, and the program would never show a window.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace win {

enum class FileOutcome {
    Read,         // the whole file is in `bytes`
    Absent,       // no such file (or no such folder on the way)
    NotAFile,     // something that is not a regular file has the name; nothing was read
    Unreadable,   // a regular file that could not be opened or read to its end
};

struct RegularFileContent {
    FileOutcome outcome = FileOutcome::Absent;
    std::string bytes;
    struct stat info {};   // of the file read (outcome Read)
};

// Reads `host` whole, without ever blocking on what is not a regular file. A read that a signal
// interrupts goes on, unless the process is ending (end_flag.h): then the file is Unreadable.
RegularFileContent ReadRegularFile(const std::filesystem::path& host);

}  // namespace win
