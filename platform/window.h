#pragma once
// A top-level window built from a description: the window's size and kind, and each control's name,
// kind, place, size and start content, written once as data by the program. Each platform realises
// the description with its own controls (Qt widgets on Linux, Win32 controls on Windows); the
// program finds the controls by name and wires its handlers by name, the same on both.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/list_control.h"

namespace platform {

enum class ControlKind {
    EditBox,      // multi-line (Enter starts a new line), vertical scroll bar, left-aligned
    Button,       // push button; its click is the control's one event
    Label,        // transparent background, left-aligned
    DropDown,     // drop-down list, not editable
    ProgressBar,  // starts at 0 of 100
    List,         // report-mode list view: `columns`, thin border, grid lines, whole-row extended selection
    GroupBox,     // a frame with a caption; controls name it as their `parent`
    Browser,      // an embedded web browser; opens nothing until openAddress (platform/controls.h)
};

struct ControlLayout {
    std::string name;
    ControlKind kind;
    int x = 0;  // relative to the window's client area, or to the group box named in `parent`
    int y = 0;
    int width = 0;
    int height = 0;
    std::string caption;              // code page 936; buttons, labels and group boxes
    std::vector<std::string> items;   // code page 936; drop-down lists
    int selected = -1;                // the drop-down item selected at start
    std::vector<ListControl::Column> columns;  // lists
    std::string parent;               // "" or the name of a group box laid out earlier
};

struct WindowLayout {
    std::string name;     // e.g. "mainWindow"
    std::string caption;  // code page 936; "" gives an empty title bar
    // In pixels: Win32 makes this the window's outer size, as CreateWindow counts it; Qt, which does
    // not draw the frame itself, gives it to the client area. Here and in the controls' places these
    // are pixels at 96 DPI, which the Win32 window scales to its monitor's DPI.
    int width = 0;
    int height = 0;
    // A fixed border and a title bar with the system menu and the minimise button, no maximise
    // button; otherwise an ordinary resizable window.
    bool fixedSize = false;
    bool programIcon = false;  // shows the program's icon
    // Closing the window ends the message loop (platform/application.h), whatever else is open.
    bool closingEndsProgram = false;
    std::vector<ControlLayout> controls;  // in tab order; group boxes before their contents
};

// One window of the description, centred on the screen (a window larger than the screen's work area
// starts at its top or left edge, so that its title bar stays on the screen) and hidden until show(). Make, show and end
// it on the UI thread. Ending the object destroys the native window and every control in it.
class Window {
public:
    explicit Window(const WindowLayout& layout);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void show();
    // Brings the window to the front and gives it the focus.
    void raise();
    // Closes the window as its close box does: hides it, or ends the loop when closingEndsProgram.
    void close();
    // False once closed by the user, by close() or by closeWindow().
    bool isOpen() const;

    // The window itself, for platform/controls.h (its title; closeWindow).
    Control* handle() const;
    // The control of that name; nullptr when the description has none.
    Control* control(std::string_view name) const;
    // The list of that name, owned by the window; nullptr when the description has none.
    ListControl* list(std::string_view name) const;
    // Runs `handler` on the UI thread at each click of the button of that name.
    void onClick(std::string_view name, std::function<void()> handler);
    // Asks `mayClose` on the UI thread when the user closes the window (its close box, Alt+F4, the
    // window system's close); false keeps it open and as it was. A close by the program (close(),
    // closeWindow) asks nothing.
    void onCloseRequest(std::function<bool()> mayClose);

    struct Native;

private:
    std::unique_ptr<Native> native_;
};

}  // namespace platform
