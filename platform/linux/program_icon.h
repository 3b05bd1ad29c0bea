#pragma once
// The program's icon, drawn in code: windows whose layout asks for it show it, and the build renders
// the same drawing at the sizes a desktop's icon theme asks for (packaging/render_icon.cpp).

#include <QIcon>
#include <QImage>

namespace platform {

// The icon on a transparent square of `size` by `size` pixels; the drawing is laid out on 72 x 72 and
// scaled, so programIconImage(72) is the window's icon and programIconImage(256) the same picture,
// sharper.
QImage programIconImage(int size);

// The window's icon, 72 x 72 pixels.
QIcon programIcon();

}  // namespace platform
