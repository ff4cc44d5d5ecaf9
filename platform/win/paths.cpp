/*
 * Maps Windows paths to host paths under a machine root whose drives/<letter> entries are folders
 * or links to them. The root is chosen once, on first use under rootMutex, from the environment or
 * the password database, and drives/c is created beside it. HostPath checks and splits a Windows
 * path, finds the real folder of its drive, then walks the components, matching existing entries
 * without case and checking each link stays in the drive. WindowsPath goes the other way: the
 * deepest drive folder holding a host path gives the letter, otherwise Z:. SetMachineRoot and
 * MapDrive advance a generation counter so caches of resolved paths can tell when to drop them.
 */
#include "platform/win/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/win/cp1252.h"
#include "platform/win/environment.h"
#include "platform/win/error.h"

namespace win {
namespace fs = std::filesystem;
namespace {

std::mutex rootMutex;
std::optional<fs::path> machineRoot;   // guarded by rootMutex; set on first use
// Atomic so PathMappingGeneration reads it without taking rootMutex.
std::atomic<std::uint64_t> mappingGeneration{0};

// An environment value that names a folder: set, and an absolute path.
std::optional<fs::path> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // Only a value starting with '/' counts; an empty or relative value falls through to the next
    // source.
    if (value == nullptr || *value != '/') return std::nullopt;
    return fs::path(value);
}

// The home folder the password database gives the process's user, when it names a folder that
// exists (a service account's "/nonexistent" does not).
std::optional<fs::path> PasswordDatabaseHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit; 16384 bytes is used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when the user has no entry, so both results are
    // checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    std::error_code ec;
    if (!fs::is_directory(found->pw_dir, ec)) return std::nullopt;
    return fs::path(found->pw_dir);
}

std::optional<fs::path> DefaultMachineRoot() {
    // XDG_DATA_HOME wins over HOME: XDG_DATA_HOME=/d gives /d/report/machine whatever HOME says.
    if (const auto data = AbsoluteVariable("XDG_DATA_HOME")) return *data / "report" / "machine";
    auto home = AbsoluteVariable("HOME");
    if (!home) home = PasswordDatabaseHome();
    if (!home) return std::nullopt;
    return *home / ".local" / "share" / "report" / "machine";
}

void CreateDriveC(const fs::path& root) {
    std::error_code ignored;
    // Errors are ignored here; DriveFolder raises DeviceUnavailable later if drives/c is still no
    // folder.
    fs::create_directories(root / "drives" / "c", ignored);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// A Windows path taken apart: the drive letter (lower case) and the components below the drive's
// root, with "." and ".." already applied (".." stops at the root).
struct WindowsParts {
    char drive = 'c';
    std::vector<std::string> components;
};

void CheckCharacters(std::string_view path) {
    if (path.empty()) Raise(err::BadFileName);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // A colon passes only at index 1 after a letter: "C:\x" passes, "C:\a:b" raises.
        const bool driveColon = c == ':' && i == 1 && IsDriveLetter(path[0]);
        if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' ||
            (c == ':' && !driveColon)) {
            Raise(err::BadFileName);
        }
    }
}

// Windows ignores trailing dots and spaces of a name ("Dados." is "Dados").
std::string_view TrimTrailingDots(std::string_view component) {
    while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        component.remove_suffix(1);
    }
    return component;
}

void AppendComponents(std::vector<std::string>& components, std::string_view rest) {
    std::size_t start = 0;
    // The <= takes the text after the last separator as a component; a trailing separator gives an
    // empty one, which is dropped. "\a\..\b" yields "", "a", "..", "b" and leaves [b].
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const auto component = rest.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (component != "." && !TrimTrailingDots(component).empty()) {
            // Stored trimmed so "Dados." finds the entry "Dados"; a component of only dots and
            // spaces, such as "...", is dropped.
            components.emplace_back(TrimTrailingDots(component));
        }
        start = end + 1;
    }
}

WindowsParts SplitWindowsPath(std::string_view path) {
    CheckCharacters(path);
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        Raise(err::BadFileName);   // network names have no stand-in
    }
    WindowsParts parts;
    std::string_view rest = path;
    // A drive-qualified path starts at that drive's root even without a separator: "D:x" resolves
    // as "D:\x".
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = LowerLetter(path[0]);
        rest = path.substr(2);
    } else {
        // Without a drive, the current folder's Windows form supplies drive and components; it
        // always has a drive, so this recursion goes one level. With no mapped drive and current
        // folder /home/u, "\tmp" gives Z: and [tmp].
        parts = SplitWindowsPath(WindowsPath(fs::current_path()));
        if (IsSeparator(path[0])) parts.components.clear();
    }
    AppendComponents(parts.components, rest);
    return parts;
}

// The real folder of a drive: "/" for Z:, the target of drives/<letter> otherwise.
fs::path DriveFolder(char drive) {
    // Z: has no entry under drives/; for the others canonical follows the link, so later checks
    // compare against its real target.
    if (drive == 'z') return "/";
    std::error_code ec;
    // canonical fails for an absent or dangling drives/<letter>, which raises DeviceUnavailable.
    auto folder = fs::canonical(MachineRoot() / "drives" / std::string(1, drive), ec);
    if (ec || !fs::is_directory(folder, ec)) Raise(err::DeviceUnavailable);
    return folder;
}

// The name of the entry in `folder` that `name` designates, matched case-insensitively; the
// exact spelling wins, then the first in byte order.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // symlink_status lets a dangling link under the exact name still count as present.
    if (fs::exists(fs::symlink_status(folder / name, ec))) return name;
    ec.clear();
    std::optional<std::string> found;
    const auto wanted = FoldedCodePoints(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto candidate = it->path().filename().string();
        // Among several case variants the smallest in byte order wins, independent of directory
        // order: "bd2.mdb" with "Bd2.MDB" and "BD2.MDB" picks "BD2.MDB", as 'D' sorts before 'd'.
        if (FoldedCodePoints(candidate) == wanted && (!found || candidate < *found)) {
            found = std::move(candidate);
        }
    }
    return found;
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    // Compares whole components, so /a/bc is not within /a/b.
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;   // a trailing separator of `folder`
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// A link that lies inside a drive must lead to a place inside that drive's folder.
void CheckLinkStaysInside(const fs::path& link, const fs::path& driveFolder) {
    std::error_code ec;
    // Read the link itself first: a dangling link's target is not something canonical() sees.
    auto target = fs::read_symlink(link, ec);
    // A relative target is taken from the link's own folder; weakly_canonical then resolves
    // further links and ".." for a target that need not exist. A read error also raises
    // PathNotFound.
    if (!ec && target.is_relative()) target = link.parent_path() / target;
    if (!ec) target = fs::weakly_canonical(target, ec);
    if (ec || !IsWithin(target, driveFolder)) Raise(err::PathNotFound);
}

fs::path WithoutTrailingSeparator(fs::path path) {
    // "/a/b/" becomes "/a/b"; "/" is kept since it has no relative part.
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

struct DriveMatch {
    char letter = 'z';
    fs::path folder = "/";
    std::size_t depth = 0;
};

// "/a/b" has depth 3: "/", "a" and "b".
std::size_t Depth(const fs::path& path) { return static_cast<std::size_t>(std::distance(path.begin(), path.end())); }

// The mapped drive whose folder (as linked, or its real target) holds `path` most closely.
std::optional<DriveMatch> FindDrive(const fs::path& path) {
    std::optional<DriveMatch> best;
    std::error_code ec;
    const auto drives = MachineRoot() / "drives";
    for (fs::directory_iterator it(drives, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        // Only one-letter names a to y count; z is kept for "/".
        if (name.size() != 1 || name[0] < 'a' || name[0] > 'y') continue;
        std::error_code canonicalError;
        const auto real = fs::canonical(it->path(), canonicalError);
        // Both the link's path and its real target are tried, and the deeper folder wins; a failed
        // canonical leaves real empty and it is skipped.
        for (const auto& folder : {it->path(), real}) {
            if (folder.empty() || !IsWithin(path, folder)) continue;
            if (!best || Depth(folder) > best->depth) best = DriveMatch{name[0], folder, Depth(folder)};
        }
    }
    return best;
}

std::string WindowsForm(char letter, const fs::path& relative) {
    // Subtracting 0x20 upper-cases the lower-case letter; ('c', "LOJA01/x") gives "C:\LOJA01\x",
    // and an empty relative part gives "C:\".
    std::string out{static_cast<char>(letter - 0x20), ':', '\\'};
    for (const auto& component : relative) {
        const auto text = component.string();
        // lexically_relative of a drive folder to itself is ".", skipped so the result is the
        // drive root.
        if (text.empty() || text == ".") continue;
        if (out.back() != '\\') out += '\\';
        out += text;
    }
    return out;
}

}  // namespace

MachineRootChoice ChooseMachineRoot() {
    MachineRootChoice choice;
    if (const char* named = std::getenv(kMachineRootVariable); named != nullptr && *named != '\0') {
        // Unlike HOME and XDG_DATA_HOME, a relative value is accepted here and made absolute
        // against the current folder.
        choice.root = fs::absolute(named);
    } else {
        choice.root = DefaultMachineRoot();
    }
    if (!choice.root) {
        choice.refusal = std::string("no machine root: set ") + kMachineRootVariable +
                         " to the machine root folder, or HOME to a home folder (neither is set, and the "
                         "password database names no home folder for user " + std::to_string(::getuid()) + ")";
    }
    return choice;
}

std::optional<std::string> MachineRootRefusal() {
    {
        std::lock_guard lock(rootMutex);
        // The lock is released before ChooseMachineRoot reads the environment and the password
        // database.
        if (machineRoot) return std::nullopt;
    }
    MachineRootChoice choice = ChooseMachineRoot();
    if (choice.root) return std::nullopt;
    return std::move(choice.refusal);
}

const fs::path& MachineRoot() {
    std::lock_guard lock(rootMutex);
    if (!machineRoot) {
        MachineRootChoice choice = ChooseMachineRoot();
        // machineRoot stays unset, so the next call chooses again.
        if (!choice.root) throw std::runtime_error(choice.refusal);
        machineRoot = std::move(choice.root);
        CreateDriveC(*machineRoot);
    }
    return *machineRoot;
}

void SetMachineRoot(const fs::path& root) {
    std::lock_guard lock(rootMutex);
    // The folder is not checked for existence; the generation advances so caches drop paths
    // resolved under the old root.
    machineRoot = fs::absolute(root);
    CreateDriveC(*machineRoot);
    ++mappingGeneration;
}

std::uint64_t PathMappingGeneration() { return mappingGeneration.load(); }

void MapDrive(char letter, const fs::path& folder) {
    const char drive = LowerLetter(letter);
    // LowerLetter leaves non-letters as they are, so they fail this range check too, as does z.
    if (drive < 'a' || drive > 'y') Raise(err::InvalidProcedureCall);
    const auto drives = MachineRoot() / "drives";
    const auto link = drives / std::string(1, drive);
    std::error_code ec;
    fs::create_directories(drives, ec);
    // An existing link is replaced; an existing folder only when empty, never with its files.
    if (fs::exists(fs::symlink_status(link, ec))) {
        fs::remove(link, ec);
        if (ec) Raise(err::PathFileAccessError);
    }
    // Advanced before the new link is made, since removing the old one already changed what paths
    // resolve to.
    ++mappingGeneration;   // the old link is gone even when the new one fails
    // The target is made absolute so the link does not depend on the current folder.
    fs::create_directory_symlink(fs::absolute(folder), link, ec);
    if (ec) Raise(err::PathFileAccessError);
}

fs::path HostPath(std::string_view windowsPath) {
    const auto parts = SplitWindowsPath(windowsPath);
    const auto driveFolder = DriveFolder(parts.drive);
    fs::path current = driveFolder;
    bool existing = true;
    for (const auto& component : parts.components) {
        // Once a component is missing, later ones keep the written case without searching:
        // "C:\NOVA\Arq.txt" with no NOVA gives <drive>/NOVA/Arq.txt.
        if (existing) {
            const auto entry = FindEntry(current, component);
            existing = entry.has_value();
            current /= entry ? *entry : component;
            std::error_code ec;
            // Each existing link is checked as the walk reaches it; later components then pass
            // through it on the file system.
            if (existing && fs::is_symlink(current, ec)) CheckLinkStaysInside(current, driveFolder);
        } else {
            current /= component;
        }
    }
    return current;
}

std::string WindowsPath(const fs::path& hostPath) {
    auto path = WithoutTrailingSeparator(
        (hostPath.is_absolute() ? hostPath : fs::current_path() / hostPath).lexically_normal());
    auto drive = FindDrive(path);
    if (!drive) {
        std::error_code ec;
        const auto real = fs::weakly_canonical(path, ec);
        // When no drive holds the path as written, it is tried again with links resolved, for a
        // path that reaches a drive's real folder through another link.
        if (!ec && real != path) {
            path = WithoutTrailingSeparator(real);
            drive = FindDrive(path);
        }
    }
    if (!drive) return WindowsForm('z', path.relative_path());
    return WindowsForm(drive->letter, path.lexically_relative(drive->folder));
}

std::string ProgramFolder() {
    std::error_code ec;
    const auto executable = fs::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the current folder's Z: form is returned.
    if (ec) return WindowsForm('z', fs::current_path().relative_path());
    return WindowsPath(executable.parent_path());
}

std::string WindowsFolder() {
    auto value = Environ("WinDir");
    // An unset or empty WinDir gives "C:\WINDOWS".
    return value && !value->empty() ? *value : std::string("C:\\WINDOWS");
}

std::string SystemFolder() { return JoinPath(WindowsFolder(), "SYSTEM"); }

std::string JoinPath(std::string_view folder, std::string_view name) {
    while (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
    while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    // The loops above strip separators from both sides: ("C:\WINDOWS\", "\WIN.INI") gives
    // "C:\WINDOWS\WIN.INI".
    std::string out(folder);
    out += '\\';
    out += name;
    return out;
}

}  // namespace win
