#include "platform/win/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/error.h"
#include "platform/win/paths.h"

extern char** environ;

namespace win {

namespace {

// Whether the ELF file at `host` ends before what its headers say it holds: its program headers,
// the bytes of a segment, or its section headers (which lie at the end of a library). A file that
// is not an ELF file of this machine's class is left to the loader, which refuses it by itself.
bool CutShort(const std::filesystem::path& host) {
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    ElfW(Ehdr) header{};
    const bool elf = ::fstat(fd, &info) == 0 && ::pread(fd, &header, sizeof header, 0) == sizeof header &&
                     std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32);
    bool cut = false;
    if (elf) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        const auto within = [size](std::uint64_t offset, std::uint64_t length) {
            return offset <= size && length <= size - offset;
        };
        cut = !within(header.e_phoff, std::uint64_t{header.e_phnum} * header.e_phentsize) ||
              (header.e_shoff != 0 && !within(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize));
        for (int i = 0; !cut && i < header.e_phnum; ++i) {
            ElfW(Phdr) segment{};
            const auto at = static_cast<off_t>(header.e_phoff + static_cast<std::uint64_t>(i) * header.e_phentsize);
            cut = ::pread(fd, &segment, sizeof segment, at) != sizeof segment || !within(segment.p_offset, segment.p_filesz);
        }
    }
    ::close(fd);
    return cut;
}

// zm-try-load, beside this library.
std::filesystem::path LoadTrier() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&CutShort), &info) == 0 || info.dli_fname == nullptr) return {};
    return std::filesystem::path(info.dli_fname).parent_path() / "zm-try-load";
}

// Runs the trier on `library`, its answer on descriptor 3 of the child read through `answer`.
pid_t SpawnTrier(const std::string& library, std::span<const char* const> exports, int answer) {
    std::string trier = LoadTrier().string();
    if (trier.empty()) return -1;
    std::vector<std::string> words{trier, library};
    words.insert(words.end(), exports.begin(), exports.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    pid_t child = -1;
    if (::posix_spawn_file_actions_adddup2(&actions, answer, 3) != 0 ||
        ::posix_spawn(&child, trier.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        child = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    return child;
}

// What the child wrote to the pipe at `fd` so far, appended to `answer` (at most a few bytes kept).
void ReadAnswer(int fd, std::string& answer) {
    char buffer[64];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && answer.size() < 64) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

bool LoadsInAChild(std::string_view windowsPath, std::span<const char* const> exports,
                   std::chrono::milliseconds timeout) {
    std::filesystem::path host;
    try {
        host = HostPath(windowsPath);
    } catch (const RuntimeError&) {
        return false;   // a path that names no file
    }
    if (CutShort(host)) return false;
    // The pipe's ends are closed on exec; the writing end is taken above descriptor 3, so that
    // the child's copy on 3 is always a duplicate, which exec keeps.
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    const int writer = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    const pid_t child = writer < 0 ? -1 : SpawnTrier(host.string(), exports, writer);
    if (writer >= 0) ::close(writer);
    if (child < 0) {
        ::close(ends[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string answer;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        ReadAnswer(ends[0], answer);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(ends[0]);
        return false;
    }
    ReadAnswer(ends[0], answer);
    ::close(ends[0]);
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && answer == "loaded\n";
}

Module Module::Load(std::string_view windowsPath, std::string* error) {
    Module module;
    std::filesystem::path host;
    try {
        host = HostPath(windowsPath);
    } catch (const RuntimeError& e) {
        if (error != nullptr) *error = e.Description();
        return module;
    }
    if (CutShort(host)) {
        if (error != nullptr) *error = host.string() + ": file cut short";
        return module;
    }
    module.handle_ = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle_ == nullptr && error != nullptr) {
        const char* text = ::dlerror();
        *error = text != nullptr ? text : "cannot load " + host.string();
    }
    return module;
}

Module::Module(Module&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Module::~Module() { Release(); }

void* Module::Export(const char* name) const {
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

void Module::Release() {
    if (handle_ != nullptr) ::dlclose(std::exchange(handle_, nullptr));
}

void Module::Leak() { handle_ = nullptr; }   // the loader's reference is kept on purpose

std::string ModulePath(const void* address) {
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0) return {};
    std::filesystem::path path(info.dli_fname != nullptr ? info.dli_fname : "");
    if (!path.is_absolute()) {
        // The loader names the executable as it was started; its real path is the link's target.
        std::error_code ec;
        path = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return {};
    }
    return WindowsPath(path);
}

// Shared by the handle and the running thread, so that either may end first.
struct Thread::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::uint32_t exitCode = kStillActive;
    std::thread worker;   // touched only by the handle's owner
};

Thread Thread::Start(std::function<std::uint32_t()> entry) {
    Thread thread;
    auto state = std::make_shared<State>();
    try {
        state->worker = std::thread([state, entry = std::move(entry)] {
            std::uint32_t code = kThreadFailed;
            try {
                code = entry();
            } catch (...) {
                // An exception must not end the process from a worker: the thread just fails.
            }
            {
                std::lock_guard lock(state->mutex);
                state->exitCode = code;
                state->done = true;
            }
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return thread;   // no handle, as a failed creation gives
    }
    thread.state_ = std::move(state);
    return thread;
}

Thread Thread::StartAt(void* entryAddress, void* parameter) {
    if (entryAddress == nullptr) return {};
    using Entry = std::uint32_t (*)(void*);
    const auto function = reinterpret_cast<Entry>(entryAddress);
    return Start([function, parameter] { return function(parameter); });
}

Thread::Thread(Thread&& other) noexcept : state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Close();
        state_ = std::move(other.state_);
    }
    return *this;
}

Thread::~Thread() { Close(); }

WaitResult Thread::Wait(std::chrono::milliseconds timeout) {
    if (!state_) return WaitResult::TimedOut;   // a wait on no handle fails
    std::unique_lock lock(state_->mutex);
    auto ended = [this] { return state_->done; };
    if (timeout >= kInfinite) {
        state_->ended.wait(lock, ended);
        return WaitResult::Ended;
    }
    // steady_clock: a change of the system time neither shortens nor lengthens the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    return state_->ended.wait_until(lock, deadline, ended) ? WaitResult::Ended : WaitResult::TimedOut;
}

std::uint32_t Thread::ExitCode() const {
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->exitCode;
}

void Thread::Close() {
    if (!state_) return;
    if (state_->worker.joinable()) {
        bool done = false;
        {
            std::lock_guard lock(state_->mutex);
            done = state_->done;
        }
        if (done) {
            state_->worker.join();
        } else {
            state_->worker.detach();
        }
    }
    state_.reset();
}

}  // namespace win
