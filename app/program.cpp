#include "app/program.h"

#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "platform/application.h"
#include "platform/certificate_trust.h"
#include "research/hosts.h"
#include "research/shared_state.h"

namespace app {

void runProgram(int argc, char** argv) {
    // "" in the product, which trusts the system's roots alone.
    platform::trustCertificateAuthority(research::hosts().certificateAuthority);
    platform::Application application(argc, argv);
    runMainWindow([&application](MainWindow&) { application.run(); });
}

void runMainWindow(const std::function<void(MainWindow& window)>& messageLoop) {
    // Never destroyed: workers may still reach its controls until the process ends.
    auto* window = new MainWindow;
    window->window().show();
    window->windowCreated();
    messageLoop(*window);
    endProgram();
}

void endProgram() {
    research::releaseGlobalTexts();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace app
