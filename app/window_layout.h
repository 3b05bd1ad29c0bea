#pragma once
// The program's two windows as data: the main window with every control at its place, and the login
// window. Both realisations of platform/window.h build them from here, and the handlers find their
// controls by these names.

#include "platform/window.h"

namespace app {

const platform::WindowLayout& mainWindowLayout();
// The browser "loginBrowser" opens nothing by itself; the login opens the platform's home page in it.
const platform::WindowLayout& loginWindowLayout();

}  // namespace app
