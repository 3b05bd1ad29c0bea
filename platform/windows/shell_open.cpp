#include "platform/shell_open.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <shellapi.h>

#include <mutex>

#include "platform/codepage.h"

namespace platform {
namespace {

std::mutex observerMutex;
std::function<void(const std::string&)> observer;

}  // namespace

void shellOpen(std::string_view target) {
    {
        std::lock_guard lock(observerMutex);
        if (observer) {
            observer(std::string(target));
            return;
        }
    }
    const std::u16string wide = toUtf16(target, 936);
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

void setShellOpenObserver(std::function<void(const std::string&)> newObserver) {
    std::lock_guard lock(observerMutex);
    observer = std::move(newObserver);
}

}  // namespace platform
