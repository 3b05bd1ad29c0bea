#pragma once
// The Qt side of platform/controls.h: a control's handle is its widget, and the conversion between
// the program's code page 936 texts and what Qt shows happens here, at the control border, and
// nowhere else. For the window's own code and the tests that build real widgets.

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/controls.h"

namespace platform {

QString toQString(std::string_view gbk);
std::string fromQString(const QString& text);

inline Control* control(QWidget* widget) { return reinterpret_cast<Control*>(widget); }
inline const Control* control(const QWidget* widget) { return reinterpret_cast<const Control*>(widget); }
// The widget of a handle, nullptr when it is not a Widget.
template <class Widget = QWidget>
Widget* widget(Control* control) {
    return qobject_cast<Widget*>(reinterpret_cast<QWidget*>(control));
}
template <class Widget = QWidget>
const Widget* widget(const Control* control) {
    return qobject_cast<const Widget*>(reinterpret_cast<const QWidget*>(control));
}

// Held by the program's own closes (Window::close, closeWindow) on the UI thread: a window that asks
// the user before a close (Window::onCloseRequest) asks nothing while one is under way.
bool programCloses();
class ProgramClose {
public:
    ProgramClose();
    ~ProgramClose();
    ProgramClose(const ProgramClose&) = delete;
    ProgramClose& operator=(const ProgramClose&) = delete;
};

// The operations of platform/controls.h on widgets.
inline std::string controlText(const QWidget* w) { return controlText(control(w)); }
inline void setControlText(QWidget* w, std::string_view text) { setControlText(control(w), text); }
inline int comboIndex(const QWidget* combo) { return comboIndex(control(combo)); }
inline void setComboIndex(QWidget* combo, int index) { setComboIndex(control(combo), index); }
inline int progressPosition(const QWidget* bar) { return progressPosition(control(bar)); }
inline void setProgressPosition(QWidget* bar, int position) { setProgressPosition(control(bar), position); }
inline void setProgressMaximum(QWidget* bar, int maximum) { setProgressMaximum(control(bar), maximum); }
inline void closeWindow(QWidget* window) { closeWindow(control(window)); }

}  // namespace platform
