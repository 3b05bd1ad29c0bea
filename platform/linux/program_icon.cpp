/*
 * Draws the program's icon with QPainter on a 72 by 72 grid scaled to the requested size: a filled
 * rounded square with three white bars and a magnifier.
 */
#include "platform/linux/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace platform {

QImage programIconImage(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size/72 keeps every coordinate below on the 72-unit grid: at size 144, each unit
    // is 2 pixels.
    painter.scale(size / 72.0, size / 72.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x6A, 0x00));
    painter.drawRoundedRect(QRectF(2, 2, 68, 68), 14, 14);
    // A magnifier over three bars: looking into the figures of bid words.
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(14, 40, 8, 18));
    painter.drawRect(QRectF(26, 30, 8, 28));
    painter.drawRect(QRectF(38, 46, 8, 12));
    QPen lens(Qt::white, 6);
    painter.setPen(lens);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(44, 26), 12, 12);
    // Only the handle gets round ends.
    lens.setCapStyle(Qt::RoundCap);
    painter.setPen(lens);
    painter.drawLine(QPointF(53, 35), QPointF(62, 44));
    painter.end();
    return picture;
}

// Renders at 72 pixels, the grid's own size, so no scaling happens.
QIcon programIcon() { return QIcon(QPixmap::fromImage(programIconImage(72))); }

}  // namespace platform
