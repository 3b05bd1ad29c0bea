/*
 * Puts text on and takes text from the system clipboard, converting between code page 936 bytes
 * and Qt strings.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/linux/widgets.h"

namespace platform {

void setClipboardText(std::string_view text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(toQString(text));
}

std::string clipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard, the text is empty.
    return clipboard != nullptr ? fromQString(clipboard->text()) : std::string();
}

}  // namespace platform
