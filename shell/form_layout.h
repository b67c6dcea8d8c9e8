// Copyright 2026 Harrowfen. All rights reserved.
//
// Placing controls from their designed positions in twips (1440 per inch) at the screen's
// logical resolution, and the fonts the windows are designed with.

#ifndef TABLOQUILL_SHELL_FORM_LAYOUT_H_
#define TABLOQUILL_SHELL_FORM_LAYOUT_H_

#include <QFont>
#include <QRect>
#include <QWidget>

namespace tq {

inline constexpr int kTwipsPerInch = 1440;

int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);

// Left, top, width and height in twips, relative to the control's parent.
QRect TwipsRect(int left, int top, int width, int height);
void PlaceTwips(QWidget* control, int left, int top, int width, int height);

// Arial, bold, at the given point size (9 for most controls, 11.25 for the named buttons).
QFont ArialBold(double points);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_FORM_LAYOUT_H_
