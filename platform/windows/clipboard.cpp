/*
 * Moves text between the program and the Windows clipboard as CF_UNICODETEXT, converting with
 * toWide and fromWide. Each call opens the clipboard through OpenClipboardScope, which closes it
 * on every way out of the function.
 */
#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// The clipboard, open for the calling thread until the end of the scope.
class OpenClipboardScope {
  public:
    OpenClipboardScope() : open_(OpenClipboard(nullptr) != FALSE) {}
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool open() const { return open_; }

  private:
    // False when OpenClipboard failed; the destructor then closes nothing.
    bool open_;
};

}  // namespace

void setClipboardText(std::string_view text) {
    const std::wstring wide = toWide(text);
    // Counts the terminating NUL that CF_UNICODETEXT text needs: three characters take (3 + 1) * 2
    // = 8 bytes.
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return;
    if (void* at = GlobalLock(block)) {
        std::memcpy(at, wide.c_str(), bytes);
        GlobalUnlock(block);
        const OpenClipboardScope clipboard;
        // The clipboard owns the block once SetClipboardData takes it.
        if (clipboard.open() && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr) return;
    }
    // Reached when locking, opening, emptying or handing over failed, so the block is still the
    // program's to free.
    GlobalFree(block);
}

std::string clipboardText() {
    const OpenClipboardScope clipboard;
    if (!clipboard.open()) return {};
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (block == nullptr) return {};
    const auto* text = static_cast<const wchar_t*>(GlobalLock(block));
    if (text == nullptr) return {};
    // The text is copied out before the unlock, since `text` points into the clipboard's block.
    std::string out = fromWide(text);
    GlobalUnlock(block);
    return out;
}

}  // namespace platform
