#pragma once
// The export of the whole list to a file that the user chooses.

namespace platform {
class Control;
class FileDialog;
class ListControl;
}

namespace research {

// Runs on the UI thread from start to end; the save dialog and the question are modal.
void exportList(platform::ListControl* list, platform::Control* progressBar, platform::Control* exportLabel,
                platform::FileDialog* fileDialog);

}  // namespace research
