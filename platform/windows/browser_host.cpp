// The embedded browser: the system's web browser control, hosted in a window of the class "AtlAxWin"
// that atl.dll registers. The library is loaded when the first browser is made, not linked, so the
// program starts on a system without it; it stays loaded for the rest of the process, as long as
// any window of its class may exist.

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleauto.h>
#include <wininet.h>

#include <memory>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// WinINet's value for INTERNET_OPTION_SUPPRESS_BEHAVIOR that keeps cookies a page marks persistent in
// memory as session cookies; mingw's wininet.h lacks it.
constexpr DWORD kSuppressCookiePersist = 3;
// The host window's property that holds its browser's event sink while a BrowserEvents lives.
constexpr wchar_t kEventsProperty[] = L"QuorvikBrowserEvents";

HMODULE atlModule() {
    // From System32 only, whatever the process's search order: an atl.dll put beside the program or
    // in the current folder would run its code inside the program.
    static const HMODULE module = LoadLibraryExW(L"atl.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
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

// The web browser control that the host window `host` holds; empty when it holds none.
ComPointer<IWebBrowser2> browserIn(HWND host) {
    const auto getControl = atlFunction<HRESULT(WINAPI*)(HWND, IUnknown**)>("AtlAxGetControl");
    if (getControl == nullptr || !IsWindow(host) || !isClass(host, L"AtlAxWin")) return nullptr;
    IUnknown* unknown = nullptr;
    if (FAILED(getControl(host, &unknown)) || unknown == nullptr) return nullptr;
    const ComPointer<IUnknown> control(unknown);
    IWebBrowser2* found = nullptr;
    if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&found)))) return nullptr;
    return ComPointer<IWebBrowser2>(found);
}

void navigate(IWebBrowser2& browser, std::wstring_view address) {
    const std::unique_ptr<OLECHAR, BstrFree> url(SysAllocStringLen(address.data(), static_cast<UINT>(address.size())));
    if (!url) return;
    VARIANT none;
    VariantInit(&none);
    browser.Navigate(url.get(), &none, &none, &none, &none);
}

// The control's events. A page that opens a new window (a link to "_blank", window.open) gets none:
// its address opens in the same control instead, so that whatever the page logs in there lands in
// the one cookie store that the login reads, and no window of the system's browser appears beside the
// program. The sink holds its browser until the control lets go of it.
class NewWindowSink final : public IDispatch {
public:
    explicit NewWindowSink(ComPointer<IWebBrowser2> browser) : browser_(std::move(browser)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, DIID_DWebBrowserEvents2)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID event, REFIID, LCID, WORD, DISPPARAMS* arguments, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl), its arguments last first.
        if (event != DISPID_NEWWINDOW3 || arguments == nullptr || arguments->cArgs != 5) return S_OK;
        const VARIANT& address = arguments->rgvarg[0];
        const VARIANT& cancel = arguments->rgvarg[3];
        if (cancel.vt != (VT_BOOL | VT_BYREF) || cancel.pboolVal == nullptr) return S_OK;
        *cancel.pboolVal = VARIANT_TRUE;
        if (address.vt == VT_BSTR && SysStringLen(address.bstrVal) > 0) {
            navigate(*browser_, std::wstring_view(address.bstrVal, SysStringLen(address.bstrVal)));
        }
        return S_OK;
    }

private:
    ~NewWindowSink() = default;
    LONG references_ = 1;
    ComPointer<IWebBrowser2> browser_;
};

}  // namespace

bool prepareBrowserHost() {
    static const bool ready = [] {
        // A login must not outlast the program (on a shop's shared PC the next person would be logged
        // in): the control's cookies stay in memory for this run. Set before the first page loads,
        // for the whole process; without it no browser is made.
        DWORD suppress = kSuppressCookiePersist;
        if (!InternetSetOptionW(nullptr, INTERNET_OPTION_SUPPRESS_BEHAVIOR, &suppress, sizeof suppress)) return false;
        const auto init = atlFunction<BOOL(WINAPI*)()>("AtlAxWinInit");
        return init != nullptr && init() != FALSE;
    }();
    return ready;
}

void navigateBrowser(HWND host, std::wstring_view address) {
    if (const ComPointer<IWebBrowser2> browser = browserIn(host)) navigate(*browser, address);
}

struct BrowserEvents::Connection {
    HWND host = nullptr;
    ComPointer<IConnectionPoint> point;
    DWORD cookie = 0;
    NewWindowSink* sink = nullptr;  // held by the control while connected
};

BrowserEvents::BrowserEvents(HWND host) {
    ComPointer<IWebBrowser2> browser = browserIn(host);
    if (!browser) return;
    // Script errors of a page are the page's business: no box about them stands over the login.
    browser->put_Silent(VARIANT_TRUE);
    IConnectionPointContainer* container = nullptr;
    if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return;
    const ComPointer<IConnectionPointContainer> points(container);
    IConnectionPoint* found = nullptr;
    if (FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &found))) return;
    auto connection = std::make_unique<Connection>();
    connection->host = host;
    connection->point.reset(found);
    const ComPointer<NewWindowSink> sink(new NewWindowSink(std::move(browser)));
    if (FAILED(connection->point->Advise(sink.get(), &connection->cookie))) return;
    connection->sink = sink.get();
    SetPropW(host, kEventsProperty, static_cast<HANDLE>(static_cast<IDispatch*>(connection->sink)));
    connection_ = std::move(connection);
}

BrowserEvents::~BrowserEvents() {
    if (!connection_) return;
    RemovePropW(connection_->host, kEventsProperty);
    connection_->point->Unadvise(connection_->cookie);
}

IDispatch* browserEvents(HWND host) { return static_cast<IDispatch*>(GetPropW(host, kEventsProperty)); }

}  // namespace platform
