#pragma once
// What an export writes, built in memory from the list's titles and rows: the tab-separated text
// and, for a name ending in .xlsx, a real workbook. The file itself is a thin outer step (export.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"

namespace research {

// The header line and one line per row: every cell followed by a TAB, every line by CR LF, the code
// page 936 bytes as they stand, nothing quoted. No rows gives the header line alone.
// ({"a","b"}, {{"1","x"}}) -> "a\tb\t\r\n1\tx\t\r\n". `progress(rowsDone)` is told now and then, and
// once at the end with every row done.
std::string exportText(const std::vector<std::string>& titles, const std::vector<platform::ListRow>& rows,
                       const std::function<void(int rowsDone)>& progress = {});

// How a cell goes into a workbook: a plain decimal number ("12", "-0.5", at most 15 digits) as a
// number, a plain decimal number followed by "%" as its hundredth with a percent format ("3.2%" ->
// 0.032), anything else as text ("1e5", " 1", "1,000", "=1+1").
struct SheetCell {
    enum class Kind { Text, Number, Percent };
    Kind kind = Kind::Text;
    double value = 0;
};
SheetCell sheetCell(std::string_view text);

// True for a name ending in ".xlsx", in any case: such a file gets a workbook.
bool wantsWorkbook(const std::filesystem::path& fileName);

// The most characters a workbook cell holds; a longer text is cut to it in the workbook alone.
inline constexpr int kWorkbookCellCharacters = 32767;

// A workbook's bytes, or nullopt with the reason why it could not be made (code page 936).
struct WorkbookBytes {
    std::optional<std::string> bytes;
    std::string failure;
    int cutCells = 0;  // text cells cut to kWorkbookCellCharacters
};

// An Office Open XML workbook of one sheet: the titles in row 1, the rows below in order. The column
// titled 关键词 always holds text, the other cells as sheetCell() says; nothing becomes a formula.
// Every temporary file of its making lies beside `target` (the file it is meant for; where that is a
// link, beside the file the link names) and is gone on return. No bytes when the workbook cannot be
// made (a list too large for a sheet, no room or no write access beside the target), with the reason:
// our words for the common causes (platform/file_failure.h), else the system's or the library's.
WorkbookBytes exportWorkbook(const std::vector<std::string>& titles, const std::vector<platform::ListRow>& rows,
                             const std::filesystem::path& target);

}  // namespace research
