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

// The width a control needs to show its caption whole with its current font and style: the
// text of a label, an option button or check box with its indicator, a push button with its
// margins. 0 for a control without a caption.
int CaptionWidthNeeded(const QWidget* control);

// How wide a control may grow without covering the next control to its right (one that
// shares some of its height) or leaving its parent's inner area.
int RoomToTheRight(const QWidget* control);

// The designed widths suit the fonts they were drawn with; other fonts and scale factors
// may need more. Widens every control below `window` whose caption would be cut, as far as
// its room allows; position, height and every other control stay as designed.
void WidenControlsToTheirCaptions(QWidget* window);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_FORM_LAYOUT_H_
