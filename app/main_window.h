#pragma once
// The program's one main window: every control at its place (app/window_layout.h), and the event
// handlers that start the real work. Handlers that start work start a detached worker thread and
// return at once; the export runs on the UI thread.

#include "platform/dialogs.h"
#include "platform/window.h"

namespace app {

class MainWindow {
public:
    // Builds the window, hidden, and registers its controls as research::mainControls().
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    platform::Window& window() { return window_; }

    // The window-created handler: makes the locks and starts the two startup tasks, waiting for
    // neither. Call once, after the window exists.
    void windowCreated();

    void onQueryClicked();
    void onFilterClicked();
    void onDedupeClicked();
    void onLoginClicked();
    void onExportClicked();

private:
    platform::Window window_;
    platform::FileDialog fileDialog_;
};

}  // namespace app
