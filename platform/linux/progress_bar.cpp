/*
 * Paints a bar whose minimum equals its maximum as an empty 0-of-1 bar; any other range paints as
 * usual.
 */
#include "platform/linux/progress_bar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace platform {

void ProgressBar::paintEvent(QPaintEvent* event) {
    if (minimum() != maximum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // A range of 0 to 1 at 0 draws an empty, still bar.
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 0;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace platform
