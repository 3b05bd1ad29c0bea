#pragma once
// The shell's open action: a file with the program associated with its type, an address in the
// default browser.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// `target` is a code page 936 text: a local file path or an address such as "http://...". False when
// the system could not hand it to any program (none is set for its kind, or the start failed); what
// the program does with it afterwards is its own affair.
bool shellOpen(std::string_view target);

// The same for a file named by the system's own path, whatever its characters. False as above.
bool openFile(const std::filesystem::path& file);

// Tests see what would have been opened instead of starting a program: while an observer is set,
// shellOpen hands it the target (openFile the file's path as UTF-8), opens nothing and counts as
// opened. An empty function restores the real action.
void setShellOpenObserver(std::function<void(const std::string&)> observer);

}  // namespace platform
