// Copyright 2026 Harrowfen. All rights reserved.
//
// Window appearance: the designed white, the face colour laid over it at load, the skin.

#ifndef TABLOQUILL_SHELL_APPEARANCE_H_
#define TABLOQUILL_SHELL_APPEARANCE_H_

#include <QColor>
#include <QString>
#include <QWidget>

namespace tq {

// The system colour of three-dimensional faces (the colour buttons are drawn with).
QColor FaceColour();

// Gives the window and its recoloured kinds (option buttons, check boxes, frames, labels)
// the designed white background. Windows call it while building their controls.
void ApplyDesignedWhite(QWidget* window);

// The window's background, then every option button, check box, frame and label of it in
// the order of its controls, take the face colour.
void ApplyFaceColours(QWidget* window);

// Program folder + "/x/o.cjs".
QString SkinFilePath();
// True when exactly that path names a file.
bool SkinFilePresent();

// The skin of the database window: when the skin file is present, the face colours and then
// the file's style sheet. Returns false with the reason when the file cannot be read.
bool ApplySkin(QWidget* window, QString* error);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_APPEARANCE_H_
