/*
 * Opens an address or a file with the desktop's default handler through QDesktopServices on the UI
 * thread, unless a shell-open observer takes the target first.
 */
#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "platform/files.h"
#include "platform/shell_open_observer.h"
#include "platform/ui_bridge.h"
#include "platform/linux/widgets.h"

namespace platform {

bool shellOpen(std::string_view target) {
    if (handedToShellOpenObserver(target)) return true;
    const QString text = toQString(target);
    return onUiThread([&] {
        // Text containing "://" is taken as a URL; anything else, e.g. "/tmp/a.csv", is taken as a
        // local file path.
        const QUrl url = text.contains(QLatin1String("://")) ? QUrl(text) : QUrl::fromLocalFile(text);
        return QDesktopServices::openUrl(url);
    });
}

bool openFile(const std::filesystem::path& file) {
    if (handedToShellOpenObserver(pathText(file, 65001))) return true;
    // decodeName turns the path's native bytes into a QString the way Qt decodes file names.
    const QString text = QFile::decodeName(QByteArray::fromStdString(file.native()));
    return onUiThread([&] { return QDesktopServices::openUrl(QUrl::fromLocalFile(text)); });
}

}  // namespace platform
