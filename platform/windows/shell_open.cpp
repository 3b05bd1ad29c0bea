#include "platform/shell_open.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <objbase.h>
#include <shellapi.h>

#include "platform/codepage.h"
#include "platform/files.h"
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

bool open(const wchar_t* target) {
    const ComOnThisThread com;
    // Above 32 is a success; the lower numbers are the system's reasons for failing.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace

bool shellOpen(std::string_view target) {
    if (handedToShellOpenObserver(target)) return true;
    const std::u16string wide = toUtf16(target, 936);
    return open(reinterpret_cast<const wchar_t*>(wide.c_str()));
}

bool openFile(const std::filesystem::path& file) {
    if (handedToShellOpenObserver(pathText(file, 65001))) return true;
    return open(file.c_str());
}

}  // namespace platform
