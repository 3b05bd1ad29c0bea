// The main of the Windows window tests: the windowing environment exists before the first test, so
// tests can build real windows, run the message loop, and workers can reach the UI thread.

#include <gtest/gtest.h>

#include "tests/main/windows_application.h"

namespace {
platform::Application* application = nullptr;
}

namespace testing_support {
platform::Application& testApplication() { return *application; }
}  // namespace testing_support

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::Application app(argc, argv);
    application = &app;
    return RUN_ALL_TESTS();
}
