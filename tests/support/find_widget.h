#pragma once
// Finds the real widgets of the windows the program built (platform/window.h) as a user sees them:
// by objectName, in the windows shown on the screen.

#include <QString>
#include <QWidget>

namespace testing_support {

// The visible top-level window of that objectName, or the widget of that objectName inside one;
// nullptr when no shown window has one.
QWidget* findShownWidget(const QString& name);

template <class Widget = QWidget>
Widget* findWidget(const char* name) {
    return qobject_cast<Widget*>(findShownWidget(QString::fromLatin1(name)));
}

}  // namespace testing_support
