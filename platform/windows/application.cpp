#include "platform/application.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <ole2.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// The embedded browser control renders in the standards mode of an old browser unless the program
// asks for the newest one; Windows reads that wish from the user's registry, keyed by the program's
// file name. The one registry value the program writes.
void askForNewestBrowserMode() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring fileName = path.substr(path.find_last_of(L"\\/") + 1);
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                        0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    const Key key(opened);
    const DWORD newestMode = 11001;  // the newest standards mode, whatever the page declares
    RegSetValueExW(key.get(), fileName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&newestMode),
                   sizeof newestMode);
}

// Whether this process's OleInitialize succeeded, and so owes its OleUninitialize.
bool oleInitialised = false;

}  // namespace

Application::Application(int& /*argc*/, char** /*argv*/) {
    // Every DLL loaded from now on, by the program or by the system's components on its behalf, comes
    // from System32: the program's folder (a Downloads folder, for the portable zip) and the current
    // folder may hold a file named like a system DLL that someone put there.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The embedded browser is an OLE control: its thread must be a single-threaded apartment.
    oleInitialised = SUCCEEDED(OleInitialize(nullptr));
    askForNewestBrowserMode();
    prepareWindowing();
}

Application::~Application() {
    if (oleInitialised) OleUninitialize();
}

void Application::run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) dispatchWindowMessage(message);
}

}  // namespace platform
