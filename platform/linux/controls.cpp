/*
 * Reads and changes Qt widgets through the program's control handles, and converts between code
 * page 936 bytes and Qt's UTF-16 strings. Each accessor does its work inside onUiThread and hands
 * back what that work returns. Multi-line edit boxes give out their text with CR LF breaks and
 * take it in the same way, while Qt holds LF. A count of closes the program makes lets code tell
 * such a close from another. EditWatch counts the changes to a multi-line box through a connection
 * made and cut on the UI thread.
 */
#include "platform/linux/widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include "platform/codepage.h"
#include "platform/ui_bridge.h"

namespace platform {

// The bytes are read as code page 936, so a stretch that page cannot decode comes out as that
// conversion's replacement rather than ending the text.
QString toQString(std::string_view gbk) {
    std::u16string wide = toUtf16(gbk, 936);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// size() counts UTF-16 units, which is what the char16_t view over utf16() needs.
std::string fromQString(const QString& text) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<size_t>(text.size())),
                     936);
}

namespace {

std::u16string utf16Of(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

}  // namespace

// A top-level window of none of the listed classes gives its title. Any other control, or a null
// one, gives an empty text.
std::u16string controlTextUtf16(const Control* handle) {
    const QWidget* control = widget(handle);
    return onUiThread([&] {
        if (auto* edit = qobject_cast<const QPlainTextEdit*>(control)) {
            // Qt keeps line breaks as LF; the edit boxes the program reads hand out CR LF.
            QString text = edit->toPlainText();
            text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            return utf16Of(text);
        }
        if (auto* line = qobject_cast<const QLineEdit*>(control)) return utf16Of(line->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(control)) return utf16Of(button->text());
        if (auto* label = qobject_cast<const QLabel*>(control)) return utf16Of(label->text());
        if (auto* group = qobject_cast<const QGroupBox*>(control)) return utf16Of(group->title());
        if (control != nullptr && control->isWindow()) return utf16Of(control->windowTitle());
        return std::u16string();
    });
}

// A character that code page 936 lacks comes out as "?".
std::string controlText(const Control* handle) { return fromUtf16(controlTextUtf16(handle), 936); }

void setControlText(Control* handle, std::string_view text) {
    QWidget* control = widget(handle);
    onUiThread([&] {
        const QString shown = toQString(text);
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
            QString plain = shown;
            // Undoes the CR LF that controlTextUtf16 adds, so text written with CR LF reads back
            // unchanged.
            plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            edit->setPlainText(plain);
        } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
            line->setText(shown);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(shown);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(shown);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            group->setTitle(shown);
        } else if (control != nullptr && control->isWindow()) {
            control->setWindowTitle(shown);
        }
    });
}

bool controlEnabled(const Control* handle) {
    return onUiThread([&] { return widget(handle)->isEnabled(); });
}

void setControlEnabled(Control* handle, bool enabled) {
    onUiThread([&] { widget(handle)->setEnabled(enabled); });
}

int comboIndex(const Control* combo) {
    return onUiThread([&] { return widget<QComboBox>(combo)->currentIndex(); });
}

void setComboIndex(Control* combo, int index) {
    onUiThread([&] { widget<QComboBox>(combo)->setCurrentIndex(index); });
}

int progressPosition(const Control* bar) {
    return onUiThread([&] { return widget<QProgressBar>(bar)->value(); });
}

int progressMaximum(const Control* bar) {
    return onUiThread([&] { return widget<QProgressBar>(bar)->maximum(); });
}

// Qt ignores a value outside the bar's range, so a new maximum must be set before a position
// beyond the old one.
void setProgressPosition(Control* bar, int position) {
    onUiThread([&] { widget<QProgressBar>(bar)->setValue(position); });
}

void setProgressMaximum(Control* bar, int maximum) {
    onUiThread([&] { widget<QProgressBar>(bar)->setMaximum(maximum); });
}

namespace {
// A count rather than a flag, so nested ProgramClose scopes each hold it and programCloses stays
// true until the outermost one ends.
int programClosesUnderWay = 0;  // UI thread only
}  // namespace

bool programCloses() { return programClosesUnderWay > 0; }
ProgramClose::ProgramClose() { ++programClosesUnderWay; }
ProgramClose::~ProgramClose() { --programClosesUnderWay; }

void closeWindow(Control* window) {
    onUiThread([&] {
        // Lasts only while close() runs, so code that the close sets off sees programCloses true.
        ProgramClose programs;
        widget(window)->close();
    });
}

// The hook is the connection to the box's change signal; it is made and cut on the UI thread, so no
// count arrives after the watch has ended.
struct EditWatch::Hook {
    QMetaObject::Connection connection;
};

// The lambda holds its own shared_ptr to the counter, so the counter lives as long as the
// connection. A box that is no QPlainTextEdit gets no connection, and its count stays 0.
EditWatch::EditWatch(Control* box) : edits_(std::make_shared<std::atomic<unsigned>>(0)), hook_(new Hook) {
    onUiThread([&] {
        auto* edit = widget<QPlainTextEdit>(box);
        if (edit == nullptr) return;
        // The edit is the connection's context, so the connection also ends when the edit is
        // destroyed. Each textChanged adds one.
        hook_->connection = QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                                             [edits = edits_] { edits->fetch_add(1); });
    });
}

EditWatch::~EditWatch() {
    // Cut on the UI thread, where the signal fires, so no count arrives once this returns. An
    // empty connection disconnects nothing.
    onUiThread([&] { QObject::disconnect(hook_->connection); });
}

}  // namespace platform
