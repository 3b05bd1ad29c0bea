#include "platform/native_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/files.h"

namespace platform {
namespace native {

std::string lastFailure() {
    const int error = errno;
    if (error == 0) return {};
    // Our words for the common causes; else the C library's, UTF-8 in the locales the program runs in.
    return reasonText(failureOfErrno(error), convertText(std::generic_category().message(error), 65001, 936));
}

FileHandle createNew(const std::filesystem::path& path, bool& existed) {
    // The user's alone while it is written: it gets the mode of the file it replaces only when whole.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    existed = descriptor < 0 && errno == EEXIST;
    return descriptor < 0 ? kNoFile : descriptor;
}

std::filesystem::perms newFilePermissions() {
    // The umask as the kernel reports it: umask() could read it only by changing it, for every thread.
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:")) {
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
            break;
        }
    }
    return static_cast<std::filesystem::perms>(0666 & ~mask);
}

bool writeAll(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(file), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool flushToDisk(FileHandle file) { return ::fsync(static_cast<int>(file)) == 0; }

bool closeFile(FileHandle file) { return ::close(static_cast<int>(file)) == 0; }

std::filesystem::path followLinks(const std::filesystem::path& path) {
    std::filesystem::path place = path;
    // As many links as the system itself follows in one open.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        struct stat link {};
        if (::lstat(place.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return place;
        std::filesystem::path folderPath = place.parent_path();
        if (folderPath.empty()) folderPath = ".";
        struct stat folder {};
        if (::stat(folderPath.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            (folder.st_mode & S_IWOTH) != 0 && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
            errno = EACCES;
            return {};
        }
        const std::filesystem::path named = std::filesystem::read_symlink(place, error);
        if (error) return place;
        place = named.is_absolute() ? named : place.parent_path() / named;
    }
    return place;
}

bool moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The folder's new entry on the disk too; a file system that cannot sync a folder has it there
    // already or never will.
    std::filesystem::path folder = to.parent_path();
    if (folder.empty()) folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
    return true;
}

}  // namespace native

std::string pathText(const std::filesystem::path& path, int codePage) {
    return convertText(path.native(), 65001, codePage);
}

std::optional<std::string> narrowPath(const std::filesystem::path& path) { return path.native(); }

}  // namespace platform
