#pragma once
// The program's message boxes and its save dialog. Message boxes have no owner window and are
// application-modal, with the title "信息：", and wide enough to show that title whole. Tests answer
// the next box or dialog through the seams below instead of a person; an answered box is recorded but
// never shown.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Answer { Ok, Yes, No };

// An OK box with `text` (code page 936, lines ended by CR LF). Callable from any thread; returns when
// it is closed.
void showMessage(std::string_view text);
// The same with a text in UTF-16, for words the seller typed that code page 936 cannot hold, which
// the box shows as they were typed.
void showMessage(std::u16string_view text);
// A box with Yes and No; true for Yes.
bool askYesNo(std::string_view text);

struct SaveDialogSetup {
    std::string initialName;           // shown in the name field, e.g. "*.xls"
    std::string filter;                // "label|pattern|label|pattern", e.g. "(*.xls)|*.xls|(*.xlsx)|*.xlsx"
    bool confirmOverwrite = true;      // ask before replacing an existing file
    bool extensionOfType = false;      // a name typed without an extension gets the chosen type's
};

// The common save-file dialog of the main window. Not shown until show(); a name typed without an
// extension is used as typed, or with extensionOfType gets the extension of the chosen type's first
// pattern ("report" with (*.xlsx) chosen is report.xlsx), before the overwrite question. A name holding "*" or "?" is a pattern, not a file name, and a folder
// that does not exist is refused with a message: the dialog stays open for both.
class FileDialog {
public:
    void setup(SaveDialogSetup setup) { setup_ = std::move(setup); }
    // Shows the dialog (from the UI thread); true when the user confirmed a name.
    bool show();
    // The chosen file as the system names it, whatever its characters; empty before a confirmed show().
    const std::filesystem::path& fileName() const { return fileName_; }

private:
    SaveDialogSetup setup_;
    std::filesystem::path fileName_;
};

// Test seams. Each queued answer is used by the next box or dialog, first in, first out; a box shown
// with no queued answer is shown for real.
void queueMessageAnswer(Answer answer);
void queueSaveFileName(std::optional<std::filesystem::path> name);
// Every text shown in a box so far, oldest first: in code page 936 (where a character it lacks reads
// "?"), or in UTF-16 as the box showed it; and the setup of the last save dialog asked.
std::vector<std::string> shownMessages();
std::vector<std::u16string> shownMessagesUtf16();
void clearShownMessages();
SaveDialogSetup lastSaveDialogSetup();

}  // namespace platform
