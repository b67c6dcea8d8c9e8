// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/appearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>

#include "shell/form_layout.h"
#include "shell/program_folder.h"

namespace tq {
namespace {

bool IsRecoloured(const QWidget* control) {
  return qobject_cast<const QRadioButton*>(control) != nullptr ||
         qobject_cast<const QCheckBox*>(control) != nullptr ||
         qobject_cast<const QGroupBox*>(control) != nullptr ||
         qobject_cast<const QLabel*>(control) != nullptr;
}

// Only the window paints its background itself. A control takes the colour into its palette
// and lets what lies behind it show: inside a frame the style shades the area within the
// frame's line, and a control that filled its own rectangle would sit on a patch of another
// shade.
void SetBackground(QWidget* widget, const QColor& colour, bool fill) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(fill);
}

void Recolour(QWidget* window, const QColor& colour) {
  SetBackground(window, colour, true);
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (IsRecoloured(control)) SetBackground(control, colour, false);
  }
}

}  // namespace

QColor FaceColour() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

void ApplyDesignedWhite(QWidget* window) { Recolour(window, Qt::white); }

void ApplyFaceColours(QWidget* window) { Recolour(window, FaceColour()); }

QString SkinFilePath() { return ProgramFolder() + QStringLiteral("/x/o.cjs"); }

bool SkinFilePresent() { return QFileInfo(SkinFilePath()).isFile(); }

bool ApplySkin(QWidget* window, QString* error) {
  if (!SkinFilePresent()) return true;
  ApplyFaceColours(window);
  QFile skin(SkinFilePath());
  if (!skin.open(QIODevice::ReadOnly | QIODevice::Text)) {
    if (error != nullptr) *error = skin.errorString();
    return false;
  }
  window->setStyleSheet(QString::fromUtf8(skin.readAll()));
  // A skin may change fonts and margins: captions must still show whole.
  for (QWidget* control : window->findChildren<QWidget*>()) control->ensurePolished();
  WidenControlsToTheirCaptions(window);
  return true;
}

}  // namespace tq
