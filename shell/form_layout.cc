// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/form_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cmath>

namespace tq {
namespace {

// Without a primary screen the conversion falls back to 96 dots per inch.
double LogicalDpi(bool horizontal) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96.0;
  return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

// Rounded to the nearest pixel: at 96 DPI, 1440 twips gives 96 pixels and 100 twips gives 6.67, so
// 7.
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

int CaptionWidthNeeded(const QWidget* control) {
  // Empty and word-wrapping labels ask for no width here.
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty() || label->wordWrap()) return 0;
    return label->sizeHint().width();
  }
  if (qobject_cast<const QRadioButton*>(control) != nullptr ||
      qobject_cast<const QCheckBox*>(control) != nullptr) {
    const auto* button = static_cast<const QAbstractButton*>(control);
    return button->text().isEmpty() ? 0 : button->sizeHint().width();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    // Not sizeHint(): the style gives every push button a minimum width that has nothing
    // to do with its caption.
    if (button->text().isEmpty()) return 0;
    // The caption's text width plus the style's margin on both sides, e.g. 60 pixels of text with
    // a margin of 6 needs 72.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin;
  }
  return 0;
}

int RoomToTheRight(const QWidget* control) {
  const QWidget* parent = control->parentWidget();
  if (parent == nullptr) return control->width();
  const QRect mine = control->geometry();
  // contentsRect().right() is the last inside pixel, so adding 1 gives the exclusive right edge.
  int right = parent->contentsRect().right() + 1;
  if (const auto* frame = qobject_cast<const QGroupBox*>(parent)) {
    // Stay inside the frame's line.
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    right -= frame->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, frame) + 1;
  }
  for (const QObject* child : parent->children()) {
    const auto* other = qobject_cast<const QWidget*>(child);
    if (other == nullptr || other == control || other->isWindow()) continue;
    const QRect theirs = other->geometry();
    // Siblings count as beside the control when their vertical spans overlap; only those starting
    // further right limit the room. Example: a control at left 10, a sibling beside it at left 110
    // and a parent edge at 300 give room 100.
    const bool beside = theirs.top() < mine.bottom() + 1 && mine.top() < theirs.bottom() + 1;
    if (beside && theirs.left() > mine.left()) right = std::min(right, theirs.left());
  }
  // Never negative, e.g. when the control already starts past the limit found.
  return std::max(right - mine.left(), 0);
}

void WidenControlsToTheirCaptions(QWidget* window) {
  for (QWidget* control : window->findChildren<QWidget*>()) {
    // Top-level windows among the children are left as they are.
    if (control->isWindow()) continue;
    const int needed = CaptionWidthNeeded(control);
    if (needed <= control->width()) continue;
    const int room = RoomToTheRight(control);
    // Grows to the caption's need capped by the room but never shrinks: a control 80 wide needing
    // 120 with room 100 becomes 100.
    control->resize(std::max(control->width(), std::min(needed, room)), control->height());
  }
}

QFont ArialBold(double points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace tq
