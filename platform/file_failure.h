#pragma once
// Why a file could not be written, in the seller's words: the common causes in our own Chinese words,
// the same on both systems, whatever language the system speaks.

#include <string>
#include <string_view>

namespace platform {

enum class FileFailure { other, noPermission, readOnly, diskFull, nameTooLong, folderMissing, heldByAnother };

// Our words for a common cause (code page 936), "" for `other`.
// failureWords(FileFailure::diskFull) == gbk("磁盘空间已满。").
std::string failureWords(FileFailure failure);

// The cause of a C library errno, as the C runtime of either system sets it (libxlsxwriter writes
// through it): failureOfErrno(ENOSPC) == FileFailure::diskFull; an errno of no common cause `other`.
FileFailure failureOfErrno(int error);

// Our words for a common cause, else `systemWords` (code page 936) as they stand.
std::string reasonText(FileFailure failure, std::string_view systemWords);

}  // namespace platform
