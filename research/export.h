#pragma once
// The export of the whole list to a file that the user chooses.

namespace platform {
class Control;
class FileDialog;
class ListControl;
}

namespace research {

// Called on the UI thread, it returns when the export has ended. The text is made and the file
// written on a thread of their own, while the window stays painted and takes no input; the save
// dialog and the question are modal.
void exportList(platform::ListControl* list, platform::Control* progressBar, platform::Control* exportLabel,
                platform::FileDialog* fileDialog);

// The rows of `list` that no export has written since the list last changed (rows added, filtered,
// de-duplicated, deleted): its row count, or 0 when the last file written holds the list as it stands.
int unexportedRows(const platform::ListControl* list);

}  // namespace research
