#include "platform/files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/codepage.h"

namespace platform {
namespace {

std::string randomLetters(int count) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string out;
    for (int i = 0; i < count; ++i) out += letters[random() % (sizeof letters - 1)];
    return out;
}

// A name for a new file beside `place`, never longer than a name can be.
std::filesystem::path candidateName(const std::filesystem::path& place, NewFile::Name name) {
    const std::string suffix = "." + randomLetters(6);
    if (name == NewFile::Name::AfterTarget &&
        place.filename().native().size() + suffix.size() <= native::kLongestName) {
        std::filesystem::path candidate = place;
        candidate += suffix;
        return candidate;
    }
    return place.parent_path() / ("quorvik-" + randomLetters(8) + ".tmp");
}

}  // namespace

NewFile::NewFile(const std::filesystem::path& target, Name name) : place_(native::followLinks(target)) {
    if (place_.empty()) {  // a link that must not be followed
        fail();
        return;
    }
    for (int attempt = 0; attempt < 100 && file_ == native::kNoFile; ++attempt) {
        std::filesystem::path candidate = candidateName(place_, name);
        bool existed = false;
        file_ = native::createNew(candidate, existed);
        if (file_ != native::kNoFile) {
            path_ = std::move(candidate);
        } else if (!existed) {  // no room or no access: no retry helps
            fail();
            return;
        }
    }
}

NewFile::~NewFile() {
    close();
    if (!kept_ && !path_.empty()) {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
}

void NewFile::fail() {
    if (!failed_) failure_ = native::lastFailure();
    failed_ = true;
}

bool NewFile::write(std::string_view bytes) {
    if (file_ == native::kNoFile) return false;
    if (!failed_ && !native::writeAll(file_, bytes)) fail();
    return !failed_;
}

bool NewFile::close() {
    if (file_ == native::kNoFile) return !failed_ && !path_.empty();
    // On the disk before it can take the place of a file: after a power cut the folder then holds the
    // old file or the new one whole, never an empty one.
    if (!failed_ && !native::flushToDisk(file_)) fail();
    if (!native::closeFile(file_)) fail();
    file_ = native::kNoFile;
    return !failed_;
}

bool NewFile::replace() {
    if (!close()) return false;
    std::error_code error;
    // The new file was the user's alone while it was written; complete, it takes the permissions of
    // the file it replaces, or those of any new file of the user's.
    const std::filesystem::file_status existing = std::filesystem::status(place_, error);
    const bool replacing = !error && std::filesystem::exists(existing);
    std::filesystem::permissions(path_, replacing ? existing.permissions() : native::newFilePermissions(),
                                 error);
    if (error) {
        failure_ = convertText(error.message(), 65001, 936);
        failed_ = true;
        return false;
    }
    if (!native::moveOver(path_, place_)) {
        fail();
        return false;
    }
    kept_ = true;
    return true;
}

FileWrite replaceFile(const std::filesystem::path& target, std::string_view content) {
    NewFile file(target);
    const bool written = file.write(content) && file.replace();
    return {written, file.failure()};
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return content;
}

}  // namespace platform
