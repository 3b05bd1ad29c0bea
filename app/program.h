#pragma once
// The program's life: entry, message loop, exit clean-up.

#include <functional>

namespace app {

class MainWindow;

// Initialises the GUI, then runMainWindow() with the application's message loop. Never returns.
[[noreturn]] void runProgram(int argc, char** argv);

// What runProgram does once the application exists: makes the main window, shows it and runs its
// window-created handler, calls `messageLoop` with it, which runs the message loop until the window
// closes, then ends the process through endProgram(). The window is never destroyed: workers may still
// reach its controls until the process ends. The tests call it with their own application's loop,
// which may first start work in the window.
[[noreturn]] void runMainWindow(const std::function<void(MainWindow& window)>& messageLoop);

// The exit clean-up, then the end of the process with code 0 at once, whatever workers are still
// blocked in a request, a lock or a call to the UI thread: nothing waits for them and no static
// destructor runs under them.
[[noreturn]] void endProgram();

}  // namespace app
