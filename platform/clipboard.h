#pragma once
// The system's clipboard, as text. UI thread only.

#include <string>
#include <string_view>

namespace platform {

// Puts `text` (code page 936) on the clipboard as the system's Unicode text, for any program to paste.
void setClipboardText(std::string_view text);
// The clipboard's text in code page 936; "" when it holds none.
std::string clipboardText();

}  // namespace platform
