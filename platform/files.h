#pragma once
// Files named by the program's code page 936 texts. A file of the program's making is written whole
// beside its place and only then put there, so a failed or interrupted write leaves an existing file
// as it was, and no file of its own behind.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's path for a code page 936 file name: filePath("\xC4\xE3.xls") names 你.xls.
std::filesystem::path filePath(std::string_view name);

// The path as the C library's fopen takes it (for libraries that open files by name).
std::string nativePath(const std::filesystem::path& path);

// Made in the platform's own way, since only that can refuse a name that exists already: nullptr
// when `path` exists or cannot be made.
std::FILE* createNewFile(const std::filesystem::path& path);

// A file made new beside `target` ("<target>.<letters>", never one that existed), open for writing.
// Removed at its end unless it has replaced its target.
class NewFile {
public:
    explicit NewFile(const std::filesystem::path& target);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    // False when not every byte was taken.
    bool write(std::string_view bytes);
    // Writes out what is buffered and closes; false when that failed.
    bool close();
    // Closes, gives the file the permissions of an existing target, and puts it in the target's place
    // in one step.
    bool replace(const std::filesystem::path& target);

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    bool failed_ = false;
    bool kept_ = false;
};

// The whole content into the file `name` (code page 936) by a NewFile beside it; false when the file
// could not be written whole or put in place.
bool replaceFile(std::string_view name, std::string_view content);

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace platform
