/*
 * Searches only the visible top-level windows, in the order Qt lists them, and returns the first
 * window or descendant with that objectName.
 */
#include "tests/support/find_widget.h"

#include <QApplication>

namespace testing_support {

QWidget* findShownWidget(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (window->objectName() == name) return window;
        if (auto* widget = window->findChild<QWidget*>(name)) return widget;
    }
    return nullptr;
}

}  // namespace testing_support
