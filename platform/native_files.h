#pragma once
// Each system's own file calls under platform/files.h: platform/linux/native_files.cpp on Linux,
// platform/windows/native_files.cpp on Windows. Every call leaves its failure for lastFailure().

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::native {

// An open file: a descriptor on Linux, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The longest name a folder entry can have, in the path's own units (bytes on Linux, UTF-16 units on
// Windows), on the file systems a user keeps files on.
inline constexpr std::size_t kLongestName = 255;

// The system's words for the failure of this thread's last failed call (code page 936), "" for none.
std::string lastFailure();

// A file made new at `path`, open for writing, and readable by the user alone while it is written
// (0600 on Linux; on Windows the folder's inherited access); kNoFile when it could not be made, and
// `existed` then tells whether something was there already. Made in the platform's own way, since
// only that can refuse a name that exists.
FileHandle createNew(const std::filesystem::path& path, bool& existed);
// The permissions any new file of the user's gets (Linux: 0666 less the umask), which a new file of
// createNew takes once it is complete where no file stood in its place.
std::filesystem::perms newFilePermissions();
// False when not every byte was written.
bool writeAll(FileHandle file, std::string_view bytes);
// Puts what the system holds of the file on the disk.
bool flushToDisk(FileHandle file);
bool closeFile(FileHandle file);

// Where a file written at `path` lands: a symbolic link leads, link after link, to the file it names;
// any other path stays itself. On Linux a link in a sticky, world-writable folder (/tmp) is followed
// only when the user or the folder's owner owns it, as the kernel's rule for protected links says
// (another user's link there could point the write at any file of ours): an empty path then, with
// the failure (EACCES) left for lastFailure().
std::filesystem::path followLinks(const std::filesystem::path& path);

// Puts the file `from` in the place of `to` in one step (replacing what is there), the folder's new
// entry on the disk too. On Windows a refusal because another program holds either file a moment (a
// virus scanner, the indexer) is tried again for about a second.
bool moveOver(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::native
