// Copyright 2026 Harrowfen. All rights reserved.
//
// tq_make_drag_icon OUT.ico: draws the pointer shown while a list entry is dragged, a small
// page with an up-and-down arrow beside it, and writes it as a 32x32 icon file.

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (app.arguments().size() != 2) {
    QTextStream(stderr) << "usage: tq_make_drag_icon OUT.ico\n";
    return 2;
  }
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The page, with its top right corner folded.
    QPainterPath page;
    page.moveTo(3, 2);
    page.lineTo(15, 2);
    page.lineTo(20, 7);
    page.lineTo(20, 29);
    page.lineTo(3, 29);
    page.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(15, 2), QPointF(15, 7));
    p.drawLine(QPointF(15, 7), QPointF(20, 7));
    // Text lines on the page.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    for (int y = 11; y <= 25; y += 4) p.drawLine(6, y, 17, y);
    // The arrow, pointing both ways along the list.
    p.setPen(QPen(QColor(0, 70, 170), 2.5));
    p.drawLine(QPointF(26, 6), QPointF(26, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 170));
    p.drawPolygon(QPolygonF({QPointF(21.5, 9), QPointF(26, 2), QPointF(30.5, 9)}));
    p.drawPolygon(QPolygonF({QPointF(21.5, 23), QPointF(26, 30), QPointF(30.5, 23)}));
  }
  QImageWriter writer(app.arguments().at(1), "ico");
  if (!writer.write(image)) {
    QTextStream(stderr) << "tq_make_drag_icon: " << writer.errorString() << '\n';
    return 1;
  }
  return 0;
}
