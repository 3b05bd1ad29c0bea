#include "research/export.h"

#include <mutex>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/pending_events.h"
#include "platform/shell_open.h"
#include "research/export_text.h"

namespace research {
namespace {

// The bar moves at most this often: each move waits for the UI thread, which under a slow window
// system costs more than the text of a thousand rows.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// The list whose rows the last file written held, and the version of those rows.
struct Exported {
    const platform::ListControl* list = nullptr;
    unsigned long long version = 0;
};
std::mutex exportedMutex;
Exported lastExported;

}  // namespace

void exportList(platform::ListControl* list, platform::Control* progressBar, platform::Control* exportLabel,
                platform::FileDialog* fileDialog) {
    std::vector<std::string> titles(static_cast<size_t>(list->columnCount()));
    for (size_t c = 0; c < titles.size(); ++c) titles[c] = list->columnTitle(static_cast<int>(c));
    // The rows are copied, the text made and the file written beside the UI thread, which keeps the
    // window painted meanwhile and takes no input, so the export still ends before the next click
    // counts. The copy is the list as it stood when the export began, whatever workers change in it
    // meanwhile; it is freed beside the UI thread too, as freeing 100,000 rows costs as much.
    std::vector<platform::ListRow> rows;
    unsigned long long version = 0;
    std::string content;
    platform::runBesideUiThread([&] {
        rows = list->snapshot(&version);
        platform::setProgressPosition(progressBar, 0);
        platform::setProgressMaximum(progressBar, static_cast<int>(rows.size()));
        auto shown = std::chrono::steady_clock::now();
        content = exportText(titles, rows, [&](int rowsDone) {
            const auto now = std::chrono::steady_clock::now();
            if (rowsDone < static_cast<int>(rows.size()) && now - shown < kProgressInterval) return;
            shown = now;
            platform::setProgressPosition(progressBar, rowsDone);
        });
    });
    platform::setControlText(exportLabel, platform::gbk("整合完毕"));

    fileDialog->setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true, true});
    if (!fileDialog->show()) {
        platform::runBesideUiThread([&] { rows = {}; });
        return;
    }
    const std::filesystem::path file = fileDialog->fileName();

    platform::FileWrite written;
    int cutCells = 0;
    platform::runBesideUiThread([&] {
        if (file.filename().native().size() > platform::native::kLongestName) {
            // Refused before any write, in the same words on every system: some name the failure
            // of such a name by what it is, others only as a file not found.
            written = {false, platform::failureWords(platform::FileFailure::nameTooLong)};
        } else if (wantsWorkbook(file)) {
            WorkbookBytes book = exportWorkbook(titles, rows, file);
            cutCells = book.cutCells;
            // A failed or interrupted export leaves an existing file as it was.
            written = book.bytes ? platform::replaceFile(file, *book.bytes) : platform::FileWrite{false, book.failure};
        } else {
            written = platform::replaceFile(file, content);
        }
        rows = {};
    });
    if (!written.written) {
        platform::showMessage(exportFailureMessage(file, written.failure));
        return;
    }
    {
        std::lock_guard lock(exportedMutex);
        lastExported = {list, version};
    }
    std::string question = platform::gbk("文件已经导出 是否马上打开？");
    if (cutCells > 0) question += "\r\n" + cutCellsNote(cutCells);
    if (platform::askYesNo(question) && !platform::openFile(file)) {
        platform::showMessage(platform::gbk("无法打开文件，请手动打开：") + "\r\n" + platform::pathText(file, 936));
    }
}

std::string exportFailureMessage(const std::filesystem::path& file, std::string_view reason) {
    // The reason on a line of its own, then what the seller can do about it.
    std::string message = platform::gbk("文件导出失败：") + platform::pathText(file, 936);
    if (!reason.empty()) message += "\r\n" + std::string(reason);
    return message + "\r\n" + platform::gbk("请换一个文件夹或文件名后再试。");
}

std::string cutCellsNote(int cutCells) {
    return platform::gbk("有 ") + std::to_string(cutCells) + platform::gbk(" 个单元格超过 32767 个字符，.xlsx 中已截断。");
}

int unexportedRows(const platform::ListControl* list) {
    Exported exported;
    {
        std::lock_guard lock(exportedMutex);
        exported = lastExported;
    }
    const int rows = list->rowCount();
    return rows > 0 && exported.list == list && exported.version == list->version() ? 0 : rows;
}

}  // namespace research
