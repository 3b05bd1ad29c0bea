/*
 * Opens a target with the desktop's default handler on the UI thread. If a test observer is set,
 * it is handed the target instead and nothing is opened.
 */
#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "platform/files.h"
#include "platform/shell_open_observer.h"
#include "platform/ui_bridge.h"
#include "platform/widgets.h"

namespace platform {

void shellOpen(std::string_view target) {
    if (handedToShellOpenObserver(target)) return;
    const QString text = toQString(target);
    onUiThread([&] {
        // Text containing "://" is read as an address; anything else is read as a local file path.
        const QUrl url = text.contains(QLatin1String("://")) ? QUrl(text) : QUrl::fromLocalFile(text);
        QDesktopServices::openUrl(url);
    });
}

void openFile(const std::filesystem::path& file) {
    if (handedToShellOpenObserver(pathText(file, 65001))) return;
    const QString text = QFile::decodeName(QByteArray::fromStdString(file.native()));
    onUiThread([&] { QDesktopServices::openUrl(QUrl::fromLocalFile(text)); });
}

}  // namespace platform
