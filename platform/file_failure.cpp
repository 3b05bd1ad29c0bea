/*
 * Maps C errno values to a few common file-write causes, and those causes to fixed Chinese
 * sentences in code page 936. reasonText prefers these words and falls back to the system's text
 * only when the cause has none.
 */
#include "platform/file_failure.h"

#include <cerrno>

#include "platform/gbk_literal.h"

namespace platform {

std::string failureWords(FileFailure failure) {
    switch (failure) {
        case FileFailure::noPermission:
            return gbk("没有在这个文件夹中写入文件的权限。");
        case FileFailure::readOnly:
            return gbk("这个文件夹或磁盘是只读的。");
        case FileFailure::diskFull:
            return gbk("磁盘空间已满。");
        case FileFailure::nameTooLong:
            return gbk("文件名太长。");
        case FileFailure::folderMissing:
            return gbk("文件夹不存在。");
        case FileFailure::heldByAnother:
            return gbk("文件正被另一个程序使用（例如在表格程序中打开着），或是只读文件。");
        case FileFailure::other:
            break;
    }
    // Reached for `other` and for any value outside the enum. The empty text tells reasonText to
    // use the system's words instead.
    return {};
}

FileFailure failureOfErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return FileFailure::noPermission;
        case EROFS:
            return FileFailure::readOnly;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return FileFailure::diskFull;
        case ENAMETOOLONG:
            return FileFailure::nameTooLong;
        case ENOENT:
        case ENOTDIR:
            return FileFailure::folderMissing;
        case EBUSY:
        case ETXTBSY:
            return FileFailure::heldByAnother;
        default:
            return FileFailure::other;
    }
}

std::string reasonText(FileFailure failure, std::string_view systemWords) {
    std::string words = failureWords(failure);
    return words.empty() ? std::string(systemWords) : words;
}

}  // namespace platform
