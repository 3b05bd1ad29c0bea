#pragma once
// Operations on the window's controls, in the program's code page 936 texts. A control is known by
// its handle, which is the platform's own (a widget on Linux, see platform/linux/widgets.h; a window handle
// on Windows). Each operation may be called from any thread and is synchronous (platform/ui_bridge.h).

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Never defined: a Control* only names a control of the platform's window.
class Control;

// The text a control shows: an edit box's content (line breaks as CR LF, as the program splits
// them), a button's or label's caption, a window's title. "" for other controls.
std::string controlText(const Control* control);
// The same text as the system holds it, every character included: where code page 936 has no form
// for one, controlText shows "?" instead.
std::u16string controlTextUtf16(const Control* control);
void setControlText(Control* control, std::string_view text);

// Whether a control takes input; a disabled button takes no click and shows so.
bool controlEnabled(const Control* control);
void setControlEnabled(Control* control, bool enabled);

// The selected item of a drop-down list, -1 when none.
int comboIndex(const Control* combo);
void setComboIndex(Control* combo, int index);

int progressPosition(const Control* bar);
int progressMaximum(const Control* bar);
void setProgressPosition(Control* bar, int position);
void setProgressMaximum(Control* bar, int maximum);

// Opens `address` (e.g. "http://host/") in an embedded browser control.
void openAddress(Control* browser, std::string_view address);

// Closes a top-level window (for the main window, that ends the program).
void closeWindow(Control* window);

// Counts the edits of an edit box's text from its making to its end; edits() may be read from any
// thread. Make and end it on any thread.
class EditWatch {
public:
    explicit EditWatch(Control* box);
    ~EditWatch();
    EditWatch(const EditWatch&) = delete;
    EditWatch& operator=(const EditWatch&) = delete;
    unsigned edits() const { return edits_->load(); }

private:
    struct Hook;
    std::shared_ptr<std::atomic<unsigned>> edits_;
    std::unique_ptr<Hook> hook_;
};

}  // namespace platform
