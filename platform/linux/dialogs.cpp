#include "platform/dialogs.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/system_dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/ui_bridge.h"
#include "platform/linux/widgets.h"

namespace platform {
namespace {

// Wide enough that a window manager's title bar, with its buttons, still shows the whole title.
constexpr int kMessageBoxMinimumWidth = 280;

// The box's text can be selected, and Ctrl+C copies the selection, or the whole text when nothing is
// selected: the keywords a box names can go back into the keyword box.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event == QKeySequence::Copy) {
            const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QGuiApplication::clipboard()->setText(label != nullptr && label->hasSelectedText() ? label->selectedText()
                                                                                                 : text());
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

QMessageBox::StandardButton runBox(std::u16string_view text, QMessageBox::StandardButtons buttons) {
    QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return onUiThread([&] {
        MessageBox box(QMessageBox::NoIcon, toQString(gbk("信息：")), shown, buttons);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.setWindowModality(Qt::ApplicationModal);
        // A file name or keyword that looks like markup ("<b>.xls") is shown as it is.
        box.setTextFormat(Qt::PlainText);
        // The box sizes itself to its layout's minimum when shown; a row of this width widens it.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            grid->addItem(new QSpacerItem(kMessageBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        return static_cast<QMessageBox::StandardButton>(box.exec());
    });
}

}  // namespace

bool showSystemBox(std::u16string_view text, bool yesNo) {
    return runBox(text, yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok) == QMessageBox::Yes;
}

namespace {

// Qt's own save dialog with the checks of the common dialog: a name holding a wildcard is a pattern,
// never a file name, and only a folder that exists is accepted.
class SaveDialog : public QFileDialog {
public:
    explicit SaveDialog(bool extensionOfType) : extensionOfType_(extensionOfType) {}

    void accept() override {
        // The chosen type's extension, as the type stands now: the name and the overwrite question
        // below both see the name with it.
        if (extensionOfType_) setDefaultSuffix(extensionOf(selectedNameFilter()));
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        const QFileInfo chosen(files.front());
        if (chosen.isDir()) {  // Qt's dialog opens the folder
            QFileDialog::accept();
            return;
        }
        if (chosen.fileName().contains(QLatin1Char('*')) || chosen.fileName().contains(QLatin1Char('?'))) {
            // The dialog stays open with the name selected, so the next keys replace it.
            if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->selectAll();
            return;
        }
        if (!chosen.absoluteDir().exists()) {
            QMessageBox::warning(this, toQString(gbk("信息：")),
                                 toQString(gbk("文件夹不存在，请另选文件夹：")) + QLatin1Char('\n') +
                                     QDir::toNativeSeparators(chosen.absolutePath()));
            return;
        }
        QFileDialog::accept();
    }

private:
    // "xlsx" for "(*.xlsx)" or "Workbook (*.xlsx *.xlsm)": the first pattern's; "" for "*" or none.
    static QString extensionOf(const QString& filter) {
        const qsizetype open = filter.indexOf(QLatin1Char('('));
        const qsizetype close = filter.indexOf(QLatin1Char(')'), open + 1);
        const QString list = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
        const QStringList patterns = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (patterns.isEmpty()) return {};
        const QString suffix = QFileInfo(patterns.front()).suffix();
        return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString() : suffix;
    }

    const bool extensionOfType_;
};

}  // namespace

std::optional<std::filesystem::path> showSystemSaveDialog(const SaveDialogSetup& setup) {
    return onUiThread([&]() -> std::optional<std::filesystem::path> {
        SaveDialog dialog(setup.extensionOfType);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's own dialog: the same on every desktop, and drivable under a bare X server.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // Qt takes the patterns from the parentheses of each label, so the labels serve as filters.
        const QStringList parts = toQString(setup.filter).split(QLatin1Char('|'));
        QStringList filters;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
        dialog.setNameFilters(filters);
        if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
        dialog.selectFile(toQString(setup.initialName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        // The name's bytes as Qt itself would open the file, whatever its characters.
        return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
    });
}

}  // namespace platform
