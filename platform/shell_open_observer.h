#pragma once
// The test seam of shellOpen, shared by both systems' open actions.

#include <string_view>

namespace platform {

// True when an observer is set: it has been handed `target`, and nothing is to be opened.
bool handedToShellOpenObserver(std::string_view target);

}  // namespace platform
