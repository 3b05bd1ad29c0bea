#include "platform/shell_open.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <shellapi.h>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/shell_open_observer.h"

namespace platform {

void shellOpen(std::string_view target) {
    if (handedToShellOpenObserver(target)) return;
    const std::u16string wide = toUtf16(target, 936);
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

void openFile(const std::filesystem::path& file) {
    if (handedToShellOpenObserver(pathText(file, 65001))) return;
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
