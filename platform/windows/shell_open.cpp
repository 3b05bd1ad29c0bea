#include "platform/shell_open.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <objbase.h>
#include <shellapi.h>

#include "platform/codepage.h"
#include "platform/shell_open_observer.h"

namespace platform {
namespace {

// The shell may hand an address to a handler that is a COM object: ShellExecuteW wants COM on its
// thread, which the worker of the update notice otherwise lacks.
class ComOnThisThread {
public:
    ComOnThisThread()
        : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComOnThisThread() {
        if (initialised_) CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;

private:
    const bool initialised_;
};

}  // namespace

bool shellOpen(std::string_view target) {
    if (handedToShellOpenObserver(target)) return true;
    const std::u16string wide = toUtf16(target, 936);
    const ComOnThisThread com;
    // Above 32 is a success; the lower numbers are the system's reasons for failing.
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace platform
