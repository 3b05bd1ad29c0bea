#include "research/export.h"

#include <mutex>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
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

    fileDialog->setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true});
    if (!fileDialog->show()) {
        platform::runBesideUiThread([&] { rows = {}; });
        return;
    }
    const std::filesystem::path file = fileDialog->fileName();

    platform::FileWrite written;
    platform::runBesideUiThread([&] {
        std::optional<std::string> bytes = wantsWorkbook(file) ? exportWorkbook(titles, rows, file) : content;
        // A failed or interrupted export leaves an existing file as it was.
        if (bytes) written = platform::replaceFile(file, *bytes);
        rows = {};
    });
    if (!written.written) {
        // The system's reason on a line of its own: a workbook still open in the spreadsheet program
        // is the usual one, and the seller can close it and export again.
        std::string message = platform::gbk("文件导出失败：") + platform::pathText(file, 936);
        if (!written.failure.empty()) message += "\r\n" + written.failure;
        platform::showMessage(message);
        return;
    }
    {
        std::lock_guard lock(exportedMutex);
        lastExported = {list, version};
    }
    if (platform::askYesNo(platform::gbk("文件已经导出 是否马上打开？"))) platform::openFile(file);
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
