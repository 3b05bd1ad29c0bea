/*
 * Builds a window from a WindowLayout with Qt widgets: a TopLevel widget first, then each control
 * in layout order, parented to an earlier control named as its parent or else to the window.
 * Native holds the top-level behind a QPointer, the controls by name for lookup, and each list's
 * ListControl. Each list's view shows that ListControl's model and sends its keys, header clicks
 * and menu to the model's actions. A close goes through TopLevel::closeEvent, which asks mayClose
 * unless a ProgramClose is held, and may end the event loop.
 */
#include "platform/window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QWindow>
#include <functional>
#include <utility>

#include "platform/linux/embedded_browser.h"
#include "platform/linux/list_model.h"
#include "platform/linux/progress_bar.h"
#include "platform/linux/program_icon.h"
#include "platform/linux/widgets.h"

namespace platform {
namespace {

// A fixed window gets a title, a system menu and minimize and close buttons, but no maximize
// button.
constexpr Qt::WindowFlags kFixedFrame = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// The top-level widget: its close box hides it, or ends the message loop for the window that ends
// the program.
class TopLevel : public QWidget {
public:
    TopLevel(bool fixedSize, bool closingEndsProgram)
        : QWidget(nullptr, fixedSize ? kFixedFrame : Qt::WindowFlags(Qt::Window)),
          closingEndsProgram_(closingEndsProgram) {}

    // Set by an accepted close and cleared by Window::show; isOpen reports its opposite.
    bool closed = false;
    std::function<bool()> mayClose;

    // Qt hands the window system the program's file name for an empty title, so the title bar gets a
    // blank one until a title is set.
    void blankTitle() {
        // create() makes the native window now, so that windowHandle() exists to take the title.
        create();
        windowHandle()->setTitle(QStringLiteral(" "));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // A close the program started skips the question; otherwise a mayClose that returns false
        // keeps the window open.
        if (!programCloses() && mayClose && !mayClose()) {
            event->ignore();
            return;
        }
        event->accept();
        closed = true;
        // quit() ends the application's event loop.
        if (closingEndsProgram_) QCoreApplication::quit();
    }

private:
    const bool closingEndsProgram_;
};

QPlainTextEdit* editBox(QWidget* parent, const ControlLayout& layout) {
    auto* box = new QPlainTextEdit(parent);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus to the next control instead of typing a tab into the text.
    box->setTabChangesFocus(true);
    // An empty caption leaves the box empty.
    if (!layout.caption.empty()) setControlText(control(box), layout.caption);
    return box;
}

QLabel* label(QWidget* parent, const ControlLayout& layout) {
    auto* l = new QLabel(toQString(layout.caption), parent);
    // The translucent background lets the window or group box behind the label show through.
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QComboBox* dropDown(QWidget* parent, const ControlLayout& layout) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    for (const std::string& item : layout.items) combo->addItem(toQString(item));
    combo->setCurrentIndex(layout.selected);
    return combo;
}

ProgressBar* progressBar(QWidget* parent) {
    auto* bar = new ProgressBar(parent);
    // The range is 0 to 100 until setProgressMaximum sets another.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The list's view: its keys and its right-click menu do what the list's actions say; Ctrl+C copies
// the rows the actions choose, not the view's current cell.
class ListView : public QTableView {
  public:
    ListView(QWidget* parent, ListModel& model) : QTableView(parent), model_(model) {
        setModel(&model);
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            // headerClicked may be empty; in that case the click only restores the indicator.
            if (model_.actions().headerClicked) model_.actions().headerClicked(column);
            // The header flips its own arrow at a click, sorted or not: it shows the list's again.
            model_.showSortIndicator();
        });
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const ListActions& actions = model_.actions();
        // Copy and an unmodified Delete go to the list's actions when those are set; any other
        // key, and these two when no action is set, get the table's own handling.
        if (event->matches(QKeySequence::Copy) && actions.copyKey) {
            actions.copyKey();
        } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && actions.deleteKey) {
            actions.deleteKey();
        } else {
            QTableView::keyPressEvent(event);
        }
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (model_.actions().menu.empty()) return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("listMenu"));
        // The items are copied, so the captions shown and the callback run are the same list even
        // if setActions runs while the menu is open.
        const std::vector<ListActions::MenuItem> items = model_.actions().menu;
        for (const ListActions::MenuItem& item : items) menu.addAction(toQString(item.caption));
        // The chosen item runs once the menu has closed, so that a box it opens stands alone.
        QAction* chosen = menu.exec(event->globalPos());
        // indexOf gives -1 when the menu closed with no choice and exec returned null, so nothing
        // runs.
        const int index = menu.actions().indexOf(chosen);
        if (index >= 0 && items[index].chosen) items[index].chosen();
    }

  private:
    ListModel& model_;
};

QTableView* listView(QWidget* parent, const ControlLayout& layout, ListControl& list) {
    // The model takes the layout's name as its object name.
    list.model().setObjectName(QString::fromStdString(layout.name));
    auto* view = new ListView(parent, list.model());
    view->setFrameShape(QFrame::Box);
    view->setLineWidth(1);
    view->setShowGrid(true);
    // A click selects whole rows, which selectedRows reads back as ranges.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Click, Shift+click, Ctrl+click and Ctrl+A, as in a spreadsheet.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does no sorting of its own: a header click goes to the actions, which reorder the
    // model.
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Fixed row heights keep a list of 100,000 rows as quick as a short one.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setStretchLastSection(false);
    for (int column = 0; column < list.columnCount(); ++column) {
        view->setColumnWidth(column, list.columnWidth(column));
    }
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view->setPalette(palette);
    // attach comes last, after the view is set up, so the header shows the model's current
    // indicator.
    list.model().attach(view);
    return view;
}

}  // namespace

struct Window::Native {
    // Owned here; its children are the controls. Guarded, as a test harness may end every window
    // before its application.
    QPointer<TopLevel> window;
    // Controls in creation order; find returns the first control with a given name.
    std::vector<std::pair<std::string, QWidget*>> controls;
    // The lists' tables outlive their views: the window goes first.
    std::vector<std::pair<std::string, std::unique_ptr<ListControl>>> lists;

    // A linear search that returns nullptr when no control has the name.
    QWidget* find(std::string_view name) const {
        for (const auto& [controlName, widget] : controls) {
            if (controlName == name) return widget;
        }
        return nullptr;
    }
};

Window::Window(const WindowLayout& layout) : native_(std::make_unique<Native>()) {
    auto* window = new TopLevel(layout.fixedSize, layout.closingEndsProgram);
    native_->window = window;
    window->setObjectName(QString::fromStdString(layout.name));
    window->setWindowTitle(toQString(layout.caption));
    if (layout.programIcon) window->setWindowIcon(programIcon());
    if (layout.fixedSize) {
        window->setFixedSize(layout.width, layout.height);
    } else {
        window->resize(layout.width, layout.height);
    }
    // Centres the window on the primary screen's free area; with no screen it stays where Qt
    // places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    if (layout.caption.empty()) window->blankTitle();

    for (const ControlLayout& c : layout.controls) {
        // A parent name that is unknown, or not yet created, falls back to the window.
        QWidget* parent = c.parent.empty() ? window : native_->find(c.parent);
        if (parent == nullptr) parent = window;
        QWidget* widget = nullptr;
        switch (c.kind) {
            case ControlKind::EditBox:
                widget = editBox(parent, c);
                break;
            case ControlKind::Button:
                widget = new QPushButton(toQString(c.caption), parent);
                break;
            case ControlKind::Label:
                widget = label(parent, c);
                break;
            case ControlKind::DropDown:
                widget = dropDown(parent, c);
                break;
            case ControlKind::ProgressBar:
                widget = progressBar(parent);
                break;
            case ControlKind::List: {
                // The ListControl is built before its view and kept in lists, which outlive the
                // view, as Native notes.
                auto list = std::make_unique<ListControl>(c.columns);
                widget = listView(parent, c, *list);
                native_->lists.emplace_back(c.name, std::move(list));
                break;
            }
            case ControlKind::GroupBox:
                widget = new QGroupBox(toQString(c.caption), parent);
                break;
            case ControlKind::Browser:
                widget = new EmbeddedBrowser(parent);
                break;
        }
        // The object name and the geometry, in the parent's coordinates, come from the layout.
        widget->setObjectName(QString::fromStdString(c.name));
        widget->setGeometry(c.x, c.y, c.width, c.height);
        native_->controls.emplace_back(c.name, widget);
    }
}

// Deleting the top-level also deletes its child widgets; data() is null if the widget is already
// gone, and deleting null does nothing.
Window::~Window() { delete native_->window.data(); }

void Window::show() {
    // Clearing closed makes isOpen true again when a closed window is shown once more.
    native_->window->closed = false;
    native_->window->show();
}

void Window::raise() {
    native_->window->raise();
    // raise() only stacks the window on top; activateWindow also gives it focus.
    native_->window->activateWindow();
}

void Window::close() {
    // Held across close() so that closeEvent skips mayClose for this close.
    ProgramClose programs;
    native_->window->close();
}

bool Window::isOpen() const { return !native_->window->closed; }

Control* Window::handle() const { return platform::control(native_->window.data()); }

// nullptr for an unknown name, because find returns nullptr then.
Control* Window::control(std::string_view name) const { return platform::control(native_->find(name)); }

ListControl* Window::list(std::string_view name) const {
    for (const auto& [listName, list] : native_->lists) {
        if (listName == name) return list.get();
    }
    return nullptr;
}

void Window::onClick(std::string_view name, std::function<void()> handler) {
    // Only buttons take a click handler; an unknown name, or any other kind of control, gets
    // nothing connected.
    auto* button = qobject_cast<QAbstractButton*>(native_->find(name));
    if (button == nullptr) return;
    // The button is the context object, so the connection ends when the button is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button, [handler = std::move(handler)] { handler(); });
}

// A later call replaces the earlier question.
void Window::onCloseRequest(std::function<bool()> mayClose) { native_->window->mayClose = std::move(mayClose); }

}  // namespace platform
