// A drive with little room left: a child process runs a body on a folder that has only a
// given number of bytes to grow into, and the folder's files, as the body left them, are the
// folder's files afterwards in this process too.
//
// Two ways to fill the drive, the first where the child may mount (root):
//   Tmpfs          the folder is a small tmpfs of the child's own (a private mount namespace),
//                  filled up to the room asked for: writes fail with ENOSPC, as on a full drive.
//                  Its files are copied in before and back out after the body.
//   FileSizeLimit  each file the child writes may grow to the size of the folder's largest file
//                  plus the room asked for (RLIMIT_FSIZE, which needs no rights; SIGXFSZ is
//                  ignored, so a write past the limit fails with EFBIG).
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace win::testing {

enum class FullDriveMode { Tmpfs, FileSizeLimit };

// A sweep over the room a drive has left: depths from none to kSweepDeepestKiB, kSweepStepKiB
// apart, each in a process of its own, SweepProcessesAtOnce() of them at a time. Every 4 KiB is
// every page a store can be short of; the sanitizers' build, whose runs take several times as
// long, takes every third of those depths, so that a sweep stays inside a test's time.
inline constexpr int kSweepDeepestKiB = 400;
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSweepStepKiB = 12;
#else
inline constexpr int kSweepStepKiB = 4;
#endif
inline std::size_t SweepProcessesAtOnce() { return std::max(4u, std::thread::hardware_concurrency()); }

inline const char* ModeName(FullDriveMode mode) { return mode == FullDriveMode::Tmpfs ? "Tmpfs" : "FileSizeLimit"; }

struct FullDriveRun {
    std::string skipped;  // why the drive could not be filled; empty when the body ran
    std::string report;   // what the body returned, or what it raised
};

namespace full_drive {

namespace fs = std::filesystem;

// The name of the file that takes up the tmpfs's room but the bytes asked for.
inline constexpr const char* kFiller = ".full-drive-filler";

inline void CopyFiles(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.is_regular_file() && entry.path().filename() != kFiller) {
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
}

// Makes `folder` (whose files lie in `staged`) a tmpfs with `room` bytes free; "" or why not.
inline std::string MountFull(const fs::path& folder, const fs::path& staged, std::uintmax_t room) {
    if (unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own (not root)";
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "mounts cannot be made private";
    std::uintmax_t used = 0;
    for (const auto& entry : fs::directory_iterator(staged)) used += (entry.file_size() + 4095) / 4096 * 4096;
    const std::string options = "size=" + std::to_string(used + room + (1 << 20));
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return "tmpfs cannot be mounted";
    CopyFiles(staged, folder);
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) return "tmpfs cannot be measured";
    const std::uintmax_t free = static_cast<std::uintmax_t>(vfs.f_bavail) * vfs.f_frsize;
    const int filler = open((folder / kFiller).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    const bool filled = filler >= 0 && free > room && fallocate(filler, 0, 0, static_cast<off_t>(free - room)) == 0;
    if (filler >= 0) close(filler);
    if (!filled || statvfs(folder.c_str(), &vfs) != 0) return "tmpfs cannot be filled";
    if (static_cast<std::uintmax_t>(vfs.f_bavail) * vfs.f_frsize != room) return "tmpfs left with other room";
    return "";
}

// Limits the size of every file the process writes to the largest file of `folder` plus `room`.
inline std::string LimitFileSize(const fs::path& folder, std::uintmax_t room) {
    std::uintmax_t largest = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) largest = std::max<std::uintmax_t>(largest, entry.file_size());
    }
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return "the file size limit cannot be read";
    limit.rlim_cur = largest + room;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "the file size limit cannot be set";
    return "";
}

inline void WriteAll(int fd, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

// In a child, after the drive was filled (`why` says why it could not be): leaves the child when
// it could not, else what the body returned, or what it raised, as text.
inline std::string RunBody(int out, const std::string& why, const std::function<std::string()>& body) {
    if (!why.empty()) {
        WriteAll(out, "skip:" + why);
        _exit(3);
    }
    // A plain try: whatever the body raises is the test's to see, as text.
    try {
        return body();
    } catch (const std::exception& error) {
        return std::string("raised out of the body: ") + error.what();
    }
}

// The child's side: fills the drive, runs the body, brings the files out; never returns.
[[noreturn]] inline void RunChild(int out, FullDriveMode mode, const fs::path& folder, const fs::path& staged,
                                  std::uintmax_t room, const std::function<std::string()>& body) {
    const std::string why = mode == FullDriveMode::Tmpfs ? MountFull(folder, staged, room) : LimitFileSize(folder, room);
    const std::string report = full_drive::RunBody(out, why, body);
    if (mode == FullDriveMode::FileSizeLimit) {
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        fs::remove_all(staged);
        CopyFiles(folder, staged);
    }
    WriteAll(out, report);
    _exit(0);
}

}  // namespace full_drive

// For a process started to meet the full drive itself (one that must not fork: a program run):
// makes `folder` a tmpfs of this process's own (a private mount namespace, so that processes
// filling the same folder at once do not meet) holding the folder's files, with `room` bytes
// free; "" or why it cannot. What the process writes there is its own: the folder outside is left
// as it was.
inline std::string FillFolderPrivately(const std::filesystem::path& folder, std::uintmax_t room) {
    namespace fs = std::filesystem;
    const fs::path staged = folder.parent_path() / (folder.filename().string() + ".full-drive." + std::to_string(getpid()));
    fs::remove_all(staged);
    full_drive::CopyFiles(folder, staged);
    const std::string why = full_drive::MountFull(folder, staged, room);
    fs::remove_all(staged);
    return why;
}

// Gives a folder FillFolderPrivately filled room again: the filler goes, and the drive grows to
// far more than a test writes.
inline void EmptyFilledFolder(const std::filesystem::path& folder) {
    std::filesystem::remove(folder / full_drive::kFiller);
    mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, "size=1g");
}

// Runs `body` in a child process on `folder` with `room` bytes of room left, as `mode` fills it.
// The caller closes every file of the folder first.
inline FullDriveRun RunOnFullDrive(FullDriveMode mode, const std::filesystem::path& folder, std::uintmax_t room,
                                   const std::function<std::string()>& body) {
    namespace fs = std::filesystem;
    const fs::path staged = folder.parent_path() / (folder.filename().string() + ".full-drive");
    fs::remove_all(staged);
    if (mode == FullDriveMode::Tmpfs) full_drive::CopyFiles(folder, staged);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {"no pipe", ""};
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {"no child process", ""};
    }
    if (child == 0) {
        close(pipeEnds[0]);
        full_drive::RunChild(pipeEnds[1], mode, folder, staged, room, body);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (text.rfind("skip:", 0) == 0) return {text.substr(5), ""};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"", "the child ended with status " + std::to_string(status)};
    if (mode == FullDriveMode::Tmpfs) {
        // The folder becomes what the child's drive held: its files, and nothing else.
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) fs::remove(entry.path());
        }
        full_drive::CopyFiles(staged, folder);
        fs::remove_all(staged);
    }
    return {"", text};
}

// Reading what a child said: how often `what` occurs in `text`.
inline std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The text between `from` and the next `to` in `text` (to its end without `to`; "" without `from`).
inline std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const auto start = text.find(from);
    if (start == std::string::npos) return "";
    const auto end = text.find(to, start + from.size());
    return text.substr(start + from.size(), end == std::string::npos ? std::string::npos : end - start - from.size());
}

// A child process started by StartOnPrivateFullDrive, until FinishOnPrivateFullDrive.
struct FullDriveChild {
    pid_t pid = -1;
    int out = -1;
};

// Starts `body` in a child process whose `folder` is a small drive of its own with `room` bytes
// left (FillFolderPrivately): several such children may run at once over one folder, and none of
// them changes it. The body says what the test needs to know of its run, files included.
inline FullDriveChild StartOnPrivateFullDrive(const std::filesystem::path& folder, std::uintmax_t room,
                                              const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {};
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string report = full_drive::RunBody(pipeEnds[1], FillFolderPrivately(folder, room), body);
        full_drive::WriteAll(pipeEnds[1], report);
        _exit(0);
    }
    close(pipeEnds[1]);
    return {child, pipeEnds[0]};
}

// Waits for a child StartOnPrivateFullDrive started: what its body said, or why it did not run.
inline FullDriveRun FinishOnPrivateFullDrive(FullDriveChild& child) {
    if (child.pid < 0) return {"no child process", ""};
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(child.out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    child = {};
    if (text.rfind("skip:", 0) == 0) return {text.substr(5), ""};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"", "the child ended with status " + std::to_string(status)};
    return {"", text};
}

}  // namespace win::testing
