// The message boxes and the save dialog as the user meets them: real Qt widgets, shown for real and
// driven with keys while they run.

#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "platform/linux/qt_application.h"
#include "platform/gbk_literal.h"
#include "platform/linux/widgets.h"

namespace {

using platform::gbk;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Works through `steps` while a modal dialog runs on this thread: the first step is tried every 10 ms
// until it returns true, then the next. Each step sees the window that has the input at that moment.
// A step still waiting after a minute fails the test and closes the dialogs, so nothing hangs.
class Driver {
public:
    using Step = std::function<bool(QWidget* modal)>;
    explicit Driver(std::deque<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (gaveUp_) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                return;
            }
            if (steps_.empty()) return;
            if (steps_.front()(modal)) {
                steps_.pop_front();
                waited_ = 0;
            } else if (++waited_ > 6000) {
                ADD_FAILURE() << "a step waited in vain; " << steps_.size() << " steps left";
                gaveUp_ = true;
            }
        });
        timer_.start(10);
    }
    bool finished() const { return steps_.empty() && !gaveUp_; }

private:
    QTimer timer_;
    std::deque<Step> steps_;
    int waited_ = 0;
    bool gaveUp_ = false;
};

template <class Widget>
Widget* as(QWidget* modal) {
    return modal != nullptr && modal->isVisible() ? qobject_cast<Widget*>(modal) : nullptr;
}

TEST(MessageBox, IsWideEnoughForItsTitleAndShowsEveryLineAsItIs) {
    QString title;
    QString shown;
    bool readAsMarkup = true;
    int width = 0;
    Driver driver({[&](QWidget* modal) {
        auto* box = as<QMessageBox>(modal);
        if (box == nullptr) return false;
        title = box->windowTitle();
        shown = box->text();
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        readAsMarkup = label == nullptr || (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()));
        width = box->width();
        box->accept();
        return true;
    }});
    // A file name that looks like markup, as a failed export names it, then a second line.
    platform::showMessage(gbk("失败：/tmp/<b>a</b>.xls\r\na"));
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(title, text("信息："));
    EXPECT_EQ(shown, text("失败：/tmp/<b>a</b>.xls\na"));
    EXPECT_FALSE(readAsMarkup);
    EXPECT_GE(width, 280);
}

// A text in UTF-16 shows every character, those that code page 936 lacks too, and is recorded as
// shown.
TEST(MessageBox, ShowsAUtf16TextWithEveryCharacter) {
    platform::clearShownMessages();
    QString shown;
    Driver driver({[&](QWidget* modal) {
        auto* box = as<QMessageBox>(modal);
        if (box == nullptr) return false;
        shown = box->text();
        box->accept();
        return true;
    }});
    const std::u16string message = u"以下关键词含有无法识别的字符，未查询：\r\n❤爱心\r\n한국어\r\n𠮷野家";
    platform::showMessage(message);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(shown, text("以下关键词含有无法识别的字符，未查询：\n❤爱心\n한국어\n𠮷野家"));
    EXPECT_EQ(platform::shownMessagesUtf16(), std::vector<std::u16string>{message});
}

// The end-of-run box's keywords can be taken back: its text is selectable, and Ctrl+C copies the
// whole text, or what is selected of it.
TEST(MessageBox, CtrlCCopiesItsTextOrTheSelection) {
    QString whole;
    QString selected;
    bool selectable = false;
    Driver driver({[&](QWidget* modal) {
        auto* box = as<QMessageBox>(modal);
        if (box == nullptr) return false;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        selectable = label != nullptr && (label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QApplication::clipboard()->clear();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        whole = QApplication::clipboard()->text();
        if (label != nullptr) label->setSelection(0, 5);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        selected = QApplication::clipboard()->text();
        box->accept();
        return true;
    }});
    platform::showMessage(u"以下关键词未查询（查询已停止）：\r\n男装\r\n连衣裙");
    EXPECT_TRUE(driver.finished());
    EXPECT_TRUE(selectable);
    EXPECT_EQ(whole, text("以下关键词未查询（查询已停止）：\n男装\n连衣裙"));
    EXPECT_EQ(selected, text("以下关键词"));
}

TEST(ChineseTexts, QtsOwnButtonsAndDialogsReadInChinese) {
    ASSERT_TRUE(platform::setUpApplication());
    QMessageBox box(QMessageBox::NoIcon, text("信息："), "x", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(text("是"))) << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(text("否")));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Ok)->text().contains(text("确定")));
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Cancel)->text().contains(text("取消")));

    QString title;
    Driver driver({[&](QWidget* modal) {
        auto* dialog = as<QFileDialog>(modal);
        if (dialog == nullptr) return false;
        title = dialog->windowTitle();
        dialog->reject();
        return true;
    }});
    platform::FileDialog fileDialog;
    fileDialog.setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true});
    EXPECT_FALSE(fileDialog.show());
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(title, text("另存为"));
}

// The initial "*.xls" is a pattern: Enter on it names no file. A folder that does not exist is refused
// inside the dialog, which stays open until a real name is given, which comes back whole.
TEST(SaveDialog, RefusesPatternsAndMissingFoldersAndTakesARealName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Korean and an emoji, which the program's code page 936 lacks, come back as the system names them.
    const QString chosen = folder.filePath(text("내보내기 📊.xls"));
    QDir shownFolder;
    QLineEdit* name = nullptr;
    QString refusal;
    // The name is set whole (typing would open the completion list, which takes the Enter). Enter goes
    // through the event queue: a box it opens runs its own loop, in which the driver's timer must fire.
    const auto typeAndEnter = [&](const QString& typed) {
        name->setText(typed);
        QTimer::singleShot(0, name, [&] { QTest::keyClick(name, Qt::Key_Return); });
    };
    int ticks = 0;
    Driver driver({
        [&](QWidget* modal) {
            auto* dialog = as<QFileDialog>(modal);
            if (dialog == nullptr) return false;
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) return false;
            shownFolder = dialog->directory();
            EXPECT_EQ(name->text(), text("*.xls"));
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        },
        [&](QWidget* modal) {
            if (++ticks < 10) return false;  // the dialog had its time to take the name
            EXPECT_NE(as<QFileDialog>(modal), nullptr) << "the pattern closed the dialog";
            EXPECT_EQ(name->selectedText(), text("*.xls"));
            typeAndEnter(text("a?.xls"));
            return true;
        },
        [&](QWidget* modal) {
            if (++ticks < 20) return false;
            EXPECT_NE(as<QFileDialog>(modal), nullptr) << "the pattern closed the dialog";
            typeAndEnter(folder.filePath("missing/out.xls"));
            return true;
        },
        [&](QWidget* modal) {
            auto* box = as<QMessageBox>(modal);
            if (box == nullptr) return false;
            refusal = box->text();
            box->accept();
            return true;
        },
        [&](QWidget* modal) {
            if (as<QFileDialog>(modal) == nullptr) return false;
            typeAndEnter(chosen);
            return true;
        },
    });
    platform::FileDialog dialog;
    dialog.setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true});
    const bool confirmed = dialog.show();

    EXPECT_TRUE(driver.finished());
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(dialog.fileName().native(), QFile::encodeName(chosen).toStdString());
    EXPECT_TRUE(refusal.contains(folder.filePath("missing"))) << refusal.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(shownFolder.exists(text("*.xls")));
    EXPECT_FALSE(shownFolder.exists(text("a?.xls")));
}

// A name typed without an extension gets the one of the type chosen when the dialog closes, and the
// overwrite question asks about the name with it.
TEST(SaveDialog, ANameWithoutExtensionGetsTheChosenTypes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath("old.xlsx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct {
        int type;  // 0 (*.xls), 1 (*.xlsx)
        const char* typed;
        const char* chosen;
        bool asked;  // the overwrite question
    } cases[] = {
        {0, "report", "report.xls", false},
        {1, "report", "report.xlsx", false},
        {1, "old", "old.xlsx", true},
        {0, "named.xlsx", "named.xlsx", false},  // a name with an extension keeps it
    };
    for (const auto& c : cases) {
        QString question;
        std::deque<Driver::Step> steps = {
            [&](QWidget* modal) {
                auto* dialog = as<QFileDialog>(modal);
                if (dialog == nullptr) return false;
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (types == nullptr || name == nullptr) return false;
                // As a person picks the type: the list's choice, then the name.
                types->setCurrentIndex(c.type);
                emit types->activated(c.type);
                name->setText(folder.filePath(text(c.typed)));
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
                return true;
            }};
        if (c.asked) {
            steps.push_back([&](QWidget* modal) {
                auto* box = as<QMessageBox>(modal);
                if (box == nullptr) return false;
                question = box->text();
                box->button(QMessageBox::Yes)->click();
                return true;
            });
        }
        Driver driver(std::move(steps));
        platform::FileDialog dialog;
        dialog.setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true, true});
        ASSERT_TRUE(dialog.show()) << c.typed;
        EXPECT_TRUE(driver.finished()) << c.typed;
        EXPECT_EQ(dialog.fileName().native(), QFile::encodeName(folder.filePath(text(c.chosen))).toStdString());
        EXPECT_EQ(question.contains(text(c.chosen)), c.asked) << question.toStdString();
    }
}

}  // namespace
