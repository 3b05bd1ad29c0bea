#include "research/export.h"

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

void exportList(platform::ListControl* list, platform::Control* progressBar, platform::Control* exportLabel,
                platform::FileDialog* fileDialog) {
    std::vector<std::string> titles(static_cast<size_t>(list->columnCount()));
    for (size_t c = 0; c < titles.size(); ++c) titles[c] = list->columnTitle(static_cast<int>(c));
    // The rows are copied, the text made and the file written beside the UI thread, which keeps the
    // window painted meanwhile and takes no input, so the export still ends before the next click
    // counts. The copy is the list as it stood when the export began, whatever workers change in it
    // meanwhile; it is freed beside the UI thread too, as freeing 100,000 rows costs as much.
    std::vector<platform::ListRow> rows;
    std::string content;
    platform::runBesideUiThread([&] {
        rows = list->snapshot();
        platform::setProgressPosition(progressBar, 0);
        platform::setProgressMaximum(progressBar, static_cast<int>(rows.size()));
        // The bar moves in steps of many rows: painting it once per row would cost more than the text.
        content = exportText(titles, rows, [&](int rowsDone) { platform::setProgressPosition(progressBar, rowsDone); });
    });
    platform::setControlText(exportLabel, platform::gbk("整合完毕"));

    fileDialog->setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true});
    if (!fileDialog->show()) {
        platform::runBesideUiThread([&] { rows = {}; });
        return;
    }
    const std::string fileName = fileDialog->fileName();

    bool written = false;
    platform::runBesideUiThread([&] {
        std::optional<std::string> bytes = wantsWorkbook(fileName) ? exportWorkbook(titles, rows, fileName) : content;
        // A failed or interrupted export leaves an existing file as it was.
        written = bytes && platform::replaceFile(fileName, *bytes);
        rows = {};
    });
    if (!written) {
        platform::showMessage(platform::gbk("文件导出失败：") + fileName);
        return;
    }
    if (platform::askYesNo(platform::gbk("文件已经导出 是否马上打开？"))) platform::shellOpen(fileName);
}

}  // namespace research
