#pragma once
// Files named by the system's own paths, as its save dialog gives them (UTF-16 on Windows, the file
// name's bytes on Linux), never narrowed to the program's code page on their way. A file of the
// program's making is written whole beside its place, put on the disk, and only then put there, so a
// failed or interrupted write leaves an existing file as it was, and no file of its own behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/native_files.h"

namespace platform {

// The path as a text in `codePage` (936 for messages): what the code page lacks becomes "?", a name
// that is not valid UTF-8 on Linux its replacement character. pathText(u8"/tmp/你.xls", 936) ==
// "/tmp/\xC4\xE3.xls".
std::string pathText(const std::filesystem::path& path, int codePage);

// `path` (of a file or folder that exists) as a C library that opens files by narrow names (fopen, _open,
// stat) can open it: on Linux its bytes; on Windows in the system's ANSI code page (not the program's
// 936), as it stands or in its short form where the code page lacks one of its characters or it is
// longer than MAX_PATH. nullopt when neither serves.
std::optional<std::string> narrowPath(const std::filesystem::path& path);

// A file made new beside the place of `target`, open for writing: where `target` is a symbolic link,
// beside the file that the link names (the link stays a link; one that native::followLinks refuses
// to follow fails the file, with the system's reason). Its name is "<target's name>.<six
// letters>", or "quorvik-<eight letters>.tmp" for `Name::Short` and where the longer one would be
// longer than a name can be; never one that existed. Removed at its end unless it has taken its place.
class NewFile {
public:
    enum class Name { AfterTarget, Short };
    explicit NewFile(const std::filesystem::path& target, Name name = Name::AfterTarget);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool isOpen() const { return file_ != native::kNoFile; }
    const std::filesystem::path& path() const { return path_; }
    // False when not every byte was taken.
    bool write(std::string_view bytes);
    // Puts what was written on the disk and closes; false when that failed.
    bool close();
    // Closes, gives the file the permissions of an existing file in its place (of any new file of the
    // user's where there is none; until then it was the user's alone), and puts it there in one step.
    bool replace();
    // The system's words for the first failure (code page 936), "" while there was none.
    const std::string& failure() const { return failure_; }

private:
    void fail();

    native::FileHandle file_ = native::kNoFile;
    std::filesystem::path place_;
    std::filesystem::path path_;
    std::string failure_;
    bool failed_ = false;
    bool kept_ = false;
};

// How a write of a whole file went: written, or not, with the system's words for why (code page 936,
// "" when it gave none).
struct FileWrite {
    bool written = false;
    std::string failure;
};

// The whole content into the file at `target` by a NewFile beside it.
FileWrite replaceFile(const std::filesystem::path& target, std::string_view content);

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace platform
