#pragma once
// The export of the whole list to a file that the user chooses.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {
class Control;
class FileDialog;
class ListControl;
}

namespace research {

// Called on the UI thread, it returns when the export has ended. The text is made and the file
// written on a thread of their own, while the window stays painted and takes no input; the save
// dialog and the question are modal. A failure shows exportFailureMessage; a file the system cannot
// open after Yes, its path to open by hand.
void exportList(platform::ListControl* list, platform::Control* progressBar, platform::Control* exportLabel,
                platform::FileDialog* fileDialog);

// The box of a failed export (code page 936): "文件导出失败：" and the path, the reason on a line of its
// own when there is one, then "请换一个文件夹或文件名后再试。".
std::string exportFailureMessage(const std::filesystem::path& file, std::string_view reason);

// The line that tells of cells cut in a workbook: "有 N 个单元格超过 32767 个字符，.xlsx 中已截断。".
std::string cutCellsNote(int cutCells);

// The rows of `list` that no export has written since the list last changed (rows added, filtered,
// de-duplicated, deleted): its row count, or 0 when the last file written holds the list as it stands.
int unexportedRows(const platform::ListControl* list);

}  // namespace research
