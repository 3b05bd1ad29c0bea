#pragma once
// The Windows window tests' main makes the process's Application before the first test; tests that
// run its message loop reach it here.

#include "platform/application.h"

namespace testing_support {

platform::Application& testApplication();

}  // namespace testing_support
