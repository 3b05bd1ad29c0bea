#pragma once
// The test seams of platform/dialogs.h, shared by the boxes and dialogs of both systems: each takes
// its queued answer here before it would show itself.

#include <optional>
#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace platform {

// Records `text` as shown and hands out the next queued answer, nullopt when none is queued.
std::optional<Answer> takeMessageAnswer(std::string_view text);

// Records `setup` as the last one asked and hands out the next queued file name (itself nullopt for
// a cancelled dialog); nullopt when none is queued.
std::optional<std::optional<std::string>> takeSaveFileName(const SaveDialogSetup& setup);

}  // namespace platform
