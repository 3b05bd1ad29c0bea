#pragma once
// The windowing environment of the process. The program makes one Application in main, before any
// window, and runs the message loop in it; the Linux side also keeps the settings it owes its users
// there (platform/linux/qt_application.h).

namespace platform {

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the message loop until a window whose layout has closingEndsProgram is closed.
    void run();
};

}  // namespace platform
