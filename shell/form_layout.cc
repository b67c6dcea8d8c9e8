// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/form_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tq {
namespace {

double LogicalDpi(bool horizontal) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96.0;
  return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

int Convert(int twips, bool horizontal) {
  return static_cast<int>(std::lround(twips * LogicalDpi(horizontal) / kTwipsPerInch));
}

}  // namespace

int TwipsToPixelsX(int twips) { return Convert(twips, true); }
int TwipsToPixelsY(int twips) { return Convert(twips, false); }

QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
               TwipsToPixelsY(height));
}

void PlaceTwips(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(TwipsRect(left, top, width, height));
}

QFont ArialBold(double points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace tq
