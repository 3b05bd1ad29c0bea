// The embedded browser: the system's web browser control, hosted in a window of the class "AtlAxWin"
// that atl.dll registers. The library is loaded when the first browser is made, not linked, so the
// program starts on a system without it; it stays loaded for the rest of the process, as long as
// any window of its class may exist.

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <exdisp.h>
#include <oleauto.h>

#include <memory>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

HMODULE atlModule() {
    static const HMODULE module = LoadLibraryW(L"atl.dll");
    return module;
}

// A function of atl.dll; nullptr when the library or the function is missing.
template <class Function>
Function atlFunction(const char* name) {
    const HMODULE module = atlModule();
    if (module == nullptr) return nullptr;
    // Through the generic function type, which converts to every other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface>
using ComPointer = std::unique_ptr<Interface, Releaser>;

struct BstrFree {
    void operator()(BSTR text) const { SysFreeString(text); }
};

}  // namespace

bool prepareBrowserHost() {
    static const bool ready = [] {
        const auto init = atlFunction<BOOL(WINAPI*)()>("AtlAxWinInit");
        return init != nullptr && init() != FALSE;
    }();
    return ready;
}

void navigateBrowser(HWND host, std::wstring_view address) {
    const auto getControl = atlFunction<HRESULT(WINAPI*)(HWND, IUnknown**)>("AtlAxGetControl");
    if (getControl == nullptr || !IsWindow(host) || !isClass(host, L"AtlAxWin")) return;
    IUnknown* unknown = nullptr;
    if (FAILED(getControl(host, &unknown)) || unknown == nullptr) return;
    const ComPointer<IUnknown> control(unknown);
    IWebBrowser2* found = nullptr;
    if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&found))) || found == nullptr) {
        return;
    }
    const ComPointer<IWebBrowser2> browser(found);
    const std::unique_ptr<OLECHAR, BstrFree> url(SysAllocStringLen(address.data(), static_cast<UINT>(address.size())));
    if (!url) return;
    VARIANT none;
    VariantInit(&none);
    browser->Navigate(url.get(), &none, &none, &none, &none);
}

}  // namespace platform
