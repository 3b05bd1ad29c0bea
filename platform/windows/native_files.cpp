#include "platform/native_files.h"

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/files.h"

namespace platform {
namespace {

HANDLE handleOf(native::FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

std::u16string_view units(const std::wstring& text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The short (8.3) form of a path that exists; "" when the system has none for it.
std::wstring shortForm(const std::filesystem::path& path) {
    std::wstring shortPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
        if (length == 0) return {};
        if (length < shortPath.size()) {
            shortPath.resize(length);
            return shortPath;
        }
        shortPath.resize(length);
    }
}

// `path` in the ANSI code page of the system (not the program's 936), nullopt when it lacks a
// character of it.
std::optional<std::string> inAnsiCodePage(const std::wstring& path) {
    if (path.empty()) return std::string();
    const UINT codePage = GetACP();
    // UTF-8 as the ANSI code page takes no default character; it lacks only lone surrogates.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const checkDefault = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int length = static_cast<int>(path.size());
    const int needed =
        WideCharToMultiByte(codePage, flags, path.data(), length, nullptr, 0, nullptr, checkDefault);
    if (needed <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(codePage, flags, path.data(), length, out.data(), needed, nullptr, checkDefault);
    return out;
}

// Refusals that another program's brief hold on a file gives.
bool heldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// The common causes among the system's error codes.
FileFailure failureOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return FileFailure::noPermission;
        case ERROR_WRITE_PROTECT:
            return FileFailure::readOnly;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return FileFailure::diskFull;
        case ERROR_FILENAME_EXCED_RANGE:
            return FileFailure::nameTooLong;
        case ERROR_PATH_NOT_FOUND:
            return FileFailure::folderMissing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileFailure::heldByAnother;
        default:
            return FileFailure::other;
    }
}

// "\\?\C:\a" -> "C:\a", "\\?\UNC\host\share" -> "\\host\share".
std::wstring withoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The path the system reaches `path` by, links followed; "" when it cannot be opened.
std::wstring finalPath(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring out(MAX_PATH, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    if (length >= out.size()) {
        out.resize(length);
        length =
            GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (length == 0 || length >= out.size()) return {};
    out.resize(length);
    return withoutLongPrefix(out);
}

}  // namespace

namespace native {

std::string lastFailure() {
    const DWORD error = GetLastError();
    if (error == ERROR_SUCCESS) return {};
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text != nullptr ? text : L"", length);
    LocalFree(text);
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '))
        words.pop_back();
    const std::string systemWords =
        words.empty() ? "Windows error " + std::to_string(error) : fromUtf16(units(words), 936);
    return reasonText(failureOf(error), systemWords);
}

FileHandle createNew(const std::filesystem::path& path, bool& existed) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    existed = file == INVALID_HANDLE_VALUE && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    SetLastError(error);
    return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
}

bool writeAll(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handleOf(file), bytes.data(), piece, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool flushToDisk(FileHandle file) {
    return FlushFileBuffers(handleOf(file)) != FALSE;
}

bool closeFile(FileHandle file) {
    return CloseHandle(handleOf(file)) != FALSE;
}

std::filesystem::perms newFilePermissions() {
    // Access comes from the folder; the permissions say only that the file is not read-only.
    return std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
}

std::filesystem::path followLinks(const std::filesystem::path& path) {
    // A path that leads where its folder and name say is left as the user gave it (a mapped drive
    // stays a drive letter); only a link is replaced by where it leads.
    const std::wstring whole = finalPath(path);
    if (whole.empty()) return path;
    const std::wstring folder =
        finalPath(path.has_parent_path() ? path.parent_path() : std::filesystem::path(L"."));
    const std::filesystem::path reached(whole);
    const auto same = [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
    };
    if (!folder.empty() && same(reached.parent_path().native(), folder) &&
        same(reached.filename().native(), path.filename().native())) {
        return path;
    }
    return reached;
}

bool moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (!heldByAnother(error) || std::chrono::steady_clock::now() >= deadline) {
            // The new file was made in this folder, so a refusal here is the old file's: held by
            // another program, or read-only, even where the system calls it a denied access.
            SetLastError(heldByAnother(error) ? ERROR_SHARING_VIOLATION : error);
            return false;
        }
        Sleep(50);
    }
}

}  // namespace native

std::string pathText(const std::filesystem::path& path, int codePage) {
    return fromUtf16(units(path.native()), codePage);
}

std::optional<std::string> narrowPath(const std::filesystem::path& path) {
    if (path.native().size() < MAX_PATH) {
        if (std::optional<std::string> whole = inAnsiCodePage(path.native())) return whole;
    }
    const std::wstring shortPath = shortForm(path);
    if (shortPath.empty() || shortPath.size() >= MAX_PATH) return std::nullopt;
    return inAnsiCodePage(shortPath);
}

}  // namespace platform
