#pragma once
// Each system's own message boxes and save dialog, which platform/dialogs.h shows unless a test has
// queued the answer (platform/dialog_seams.cpp). Callable from any thread: they show on the UI thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace platform {

// A box with the title "信息：" and `text`, with OK alone or with Yes and No; true for Yes.
bool showSystemBox(std::u16string_view text, bool yesNo);

// The save dialog as `setup` asks for it; the chosen file, nullopt when cancelled.
std::optional<std::filesystem::path> showSystemSaveDialog(const SaveDialogSetup& setup);

}  // namespace platform
