#include "platform/files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/codepage.h"

namespace platform {

std::filesystem::path filePath(std::string_view name) { return std::filesystem::path(toUtf16(name, 936)); }

NewFile::NewFile(const std::filesystem::path& target) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
        std::string suffix = ".";
        for (int i = 0; i < 6; ++i) suffix += letters[random() % (sizeof letters - 1)];
        std::filesystem::path candidate = target;
        candidate += suffix;
        file_ = createNewFile(candidate);
        if (file_ != nullptr) {
            path_ = std::move(candidate);
        } else {
            std::error_code error;
            if (!std::filesystem::exists(candidate, error)) return;  // no room or no access: no retry helps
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

bool NewFile::write(std::string_view bytes) {
    if (file_ == nullptr) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return !failed_;
}

bool NewFile::close() {
    if (file_ == nullptr) return !failed_ && !path_.empty();
    if (std::fflush(file_) != 0) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

bool NewFile::replace(const std::filesystem::path& target) {
    if (!close()) return false;
    std::error_code error;
    const std::filesystem::file_status existing = std::filesystem::status(target, error);
    if (!error && std::filesystem::exists(existing)) {
        std::filesystem::permissions(path_, existing.permissions(), error);
        if (error) return false;
    }
    std::filesystem::rename(path_, target, error);
    if (error) return false;
    kept_ = true;
    return true;
}

bool replaceFile(std::string_view name, std::string_view content) {
    const std::filesystem::path target = filePath(name);
    NewFile file(target);
    return file.write(content) && file.replace(target);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return content;
}

}  // namespace platform
