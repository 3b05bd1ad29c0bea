#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

std::FILE* createNewFile(const std::filesystem::path& path) {
    // 0666 less the umask, as any new file of the user's: the file becomes the exported one.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr) ::close(descriptor);
    return file;
}

std::string nativePath(const std::filesystem::path& path) { return path.string(); }

}  // namespace platform
