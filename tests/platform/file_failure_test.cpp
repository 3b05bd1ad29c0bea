// The reasons of a failed file write, as the seller reads them: the system's error of each common
// cause in our own words, on both systems; any other error in the system's words. The causes a test
// cannot stage on a real disk here (a full disk, a read-only one, a file held open) are told by the
// system's own error codes; the export tests stage the others on real folders.

#include "platform/file_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/gbk_literal.h"
#include "platform/native_files.h"

namespace {

using platform::gbk;

struct Case {
    long error;  // errno on Linux, GetLastError() on Windows
    const char* words;
};

#ifdef _WIN32
const Case kCases[] = {
    {ERROR_ACCESS_DENIED, "没有在这个文件夹中写入文件的权限。"},
    {ERROR_WRITE_PROTECT, "这个文件夹或磁盘是只读的。"},
    {ERROR_DISK_FULL, "磁盘空间已满。"},
    {ERROR_HANDLE_DISK_FULL, "磁盘空间已满。"},
    {ERROR_FILENAME_EXCED_RANGE, "文件名太长。"},
    {ERROR_PATH_NOT_FOUND, "文件夹不存在。"},
    {ERROR_SHARING_VIOLATION, "文件正被另一个程序使用（例如在表格程序中打开着），或是只读文件。"},
    {ERROR_LOCK_VIOLATION, "文件正被另一个程序使用（例如在表格程序中打开着），或是只读文件。"},
};
void setLastError(long error) { SetLastError(static_cast<DWORD>(error)); }
#else
const Case kCases[] = {
    {EACCES, "没有在这个文件夹中写入文件的权限。"},
    {EPERM, "没有在这个文件夹中写入文件的权限。"},
    {EROFS, "这个文件夹或磁盘是只读的。"},
    {ENOSPC, "磁盘空间已满。"},
    {EDQUOT, "磁盘空间已满。"},
    {ENAMETOOLONG, "文件名太长。"},
    {ENOENT, "文件夹不存在。"},
    {ENOTDIR, "文件夹不存在。"},
    {ETXTBSY, "文件正被另一个程序使用（例如在表格程序中打开着），或是只读文件。"},
};
void setLastError(long error) { errno = static_cast<int>(error); }
#endif

TEST(FileFailure, TheCommonCausesReadInOurOwnWords) {
    for (const Case& c : kCases) {
        setLastError(c.error);
        EXPECT_EQ(platform::native::lastFailure(), gbk(c.words)) << c.error;
    }
}

// Another error keeps the system's words, whatever they are; no error gives none.
TEST(FileFailure, AnyOtherErrorKeepsTheSystemsWords) {
#ifdef _WIN32
    const long other = ERROR_CRC;
#else
    const long other = EIO;
#endif
    setLastError(other);
    const std::string words = platform::native::lastFailure();
    EXPECT_FALSE(words.empty());
    for (const Case& c : kCases) EXPECT_NE(words, gbk(c.words));
    setLastError(0);
    EXPECT_EQ(platform::native::lastFailure(), "");
}

// The C library's errno, which the workbook library's failed file calls leave, on either system.
TEST(FileFailure, TheCLibrarysErrnoTellsTheSameCauses) {
    const std::pair<int, platform::FileFailure> cases[] = {
        {EACCES, platform::FileFailure::noPermission}, {EROFS, platform::FileFailure::readOnly},
        {ENOSPC, platform::FileFailure::diskFull},     {ENAMETOOLONG, platform::FileFailure::nameTooLong},
        {ENOENT, platform::FileFailure::folderMissing}, {EBUSY, platform::FileFailure::heldByAnother},
        {EIO, platform::FileFailure::other},           {0, platform::FileFailure::other},
    };
    for (const auto& [error, failure] : cases) EXPECT_EQ(platform::failureOfErrno(error), failure) << error;
    EXPECT_EQ(platform::failureWords(platform::FileFailure::other), "");
    EXPECT_EQ(platform::reasonText(platform::FileFailure::other, "x"), "x");
    EXPECT_EQ(platform::reasonText(platform::FileFailure::diskFull, "x"), gbk("磁盘空间已满。"));
}

}  // namespace
