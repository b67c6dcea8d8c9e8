// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace tq {

QImage DrawApplicationIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Drawing is on a 16-unit grid: at size 16 one unit is one pixel, giving a sheet from (1, 2) of
  // 14 by 12 units with a 3-unit header band along its top.
  const double unit = size / 16.0;
  const QRectF sheet(unit, 2 * unit, 14 * unit, 12 * unit);
  painter.fillRect(sheet, QColor(0xFF, 0xFF, 0xFF));
  painter.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 3 * unit),
                   QColor(0x8B, 0x1A, 0x1A));
  // The pen is at least one pixel wide, so the rules stay visible at the smallest size, where half
  // a unit would be half a pixel.
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), qMax(1.0, unit / 2)));
  // Three horizontal rules at 3, 6 and 9 units below the top; the first one is the lower edge of
  // the header band.
  for (int row = 1; row < 4; ++row) {
    const double y = sheet.top() + 3 * unit * row;
    painter.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
  }
  const double x = sheet.left() + 5 * unit;
  painter.drawLine(QPointF(x, sheet.top()), QPointF(x, sheet.bottom()));
  painter.drawRect(sheet);
  painter.end();
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  // Each of the three sizes is drawn on its own rather than scaled from another.
  for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(DrawApplicationIcon(size)));
  return icon;
}

}  // namespace tq
