// Replacing a whole file so that readers see the old or the new content, never a mixture: the
// content goes to a temporary file beside the target, is flushed, and is renamed over it.
#pragma once

#include <filesystem>
#include <string_view>

namespace win {

// Writes all of `text` to `fd`, retrying short writes; false on an error (errno tells which).
bool WriteAll(int fd, std::string_view text);

// Replaces `target` with `content`. The file keeps the permissions and, where the process may
// set it, the group of the file it replaces (0644 for a new one), from before its first byte. The
// content is written to TemporaryBeside(target, "write") first; what a process killed meanwhile
// left there is removed by the next write (RemoveAbandonedTemporaries). False, with errno set and
// nothing left behind, when any step fails.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content);

// Flushes a folder so that a rename inside it survives a crash.
void SyncFolder(const std::filesystem::path& folder);

// A name beside `target` that no other process, here or on another station sharing the folder,
// picks at the same time: "<target's name>.<tag>.<host>.<pid>.<random>". Nothing is created.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, std::string_view tag);

// Removes what a process of this host that has ended (killed while it wrote) left under a name
// TemporaryBeside(target, tag) gave it, and the journals beside those files. Files of processes
// still running, and of other hosts, whose processes this one cannot see, are left alone.
void RemoveAbandonedTemporaries(const std::filesystem::path& target, std::string_view tag);

// Makes `file` a new empty file (never replacing or following anything there) that has, before
// its first byte, the permission bits of `original` within `mask` (its owner's reading and writing
// added) and, where the process may set it, its group; only its owner may read it until then.
// 0600 when `original` does not exist. Returns the file opened for reading and writing, or -1 with errno set and nothing
// left behind.
int CreateLike(const std::filesystem::path& original, const std::filesystem::path& file, unsigned mask = 07777);

// Gives `copy` the permission bits of `original` and, where the process may set it, its group.
// Nothing happens when `original` does not exist. False, with errno set, when the bits cannot be
// set (a group that cannot be given is not a failure: only its owner or root may give it).
bool KeepModeOf(const std::filesystem::path& original, const std::filesystem::path& copy);

// Makes the whole file `temporary` the content of `target`: flushes it, gives it the permissions
// and group `target` has (see KeepModeOf), renames it over `target` and flushes the folder, so
// that after a crash at any moment `target` is whole, old or new. False, with errno set and
// `temporary` left where it is, when a step fails; `target` is then untouched.
bool ReplaceByRename(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace win
