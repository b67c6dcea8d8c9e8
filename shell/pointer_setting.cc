// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/pointer_setting.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "shell/cursor_file.h"

namespace tq {

// Parented to the window, so it is destroyed together with it.
PointerSetting::PointerSetting(QWidget* window) : QObject(window), window_(window) {}

// image_ changes only when the file decodes; on failure the previous image stays.
bool PointerSetting::LoadImageFile(const QString& path, QString* error) {
  CursorImage cursor;
  if (!ReadCursorFile(path, &cursor, error)) return false;
  image_ = QCursor(QPixmap::fromImage(cursor.image), cursor.hot_spot.x(), cursor.hot_spot.y());
  return true;
}

void PointerSetting::SetPointer(int value) {
  // Setting the same value again does nothing, so repeated moves do not walk every control again.
  if (value == value_) return;
  value_ = value;
  Apply();
}

void PointerSetting::Apply() {
  const QList<QWidget*> controls = window_->findChildren<QWidget*>();
  if (value_ == kPointerBusy || value_ == kPointerCustom) {
    QCursor shape(Qt::WaitCursor);
    // A custom pointer with no image loaded shows the arrow.
    if (value_ == kPointerCustom) shape = image_.value_or(QCursor(Qt::ArrowCursor));
    window_->setCursor(shape);
    for (QWidget* control : controls) {
      // A control's own pointer is recorded only the first time: on a later busy or custom call
      // the control already carries the shape set here, and recording that would lose its original
      // pointer.
      if (control->testAttribute(Qt::WA_SetCursor) && !own_cursors_.contains(control)) {
        own_cursors_.insert(control, control->cursor());
      }
      control->setCursor(shape);
    }
    return;
  }
  // Any other value shows the default: each control's own pointer, the arrow elsewhere.
  window_->unsetCursor();
  // Controls without a recorded pointer go back to inheriting the window's.
  for (QWidget* control : controls) {
    const auto own = own_cursors_.constFind(control);
    if (own != own_cursors_.constEnd()) {
      control->setCursor(*own);
    } else {
      control->unsetCursor();
    }
  }
}

void PointerSetting::AddHoverSurface(QWidget* surface, bool hand) {
  Watch(surface, hand ? kHand : kArrow);
}

void PointerSetting::AddQuietSurface(QWidget* surface) { Watch(surface, kQuiet); }

void PointerSetting::Watch(QWidget* surface, int rule) {
  surfaces_.insert(surface, rule);
  // Mouse tracking makes moves arrive even with no button pressed.
  surface->setMouseTracking(true);
  surface->installEventFilter(this);
  // Lists and other scrolling controls receive the movement on their viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(surface)) {
    surfaces_.insert(area->viewport(), rule);
    area->viewport()->setMouseTracking(true);
    area->viewport()->installEventFilter(this);
  }
}

bool PointerSetting::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    const auto surface = surfaces_.constFind(watched);
    if (surface != surfaces_.constEnd()) {
      const auto* move = static_cast<QMouseEvent*>(event);
      // The same movement can reach more than one watched widget, for instance when it passes on
      // to a watched parent; matching time and position lets only the first one act on it.
      const bool seen =
          move->timestamp() == last_timestamp_ && move->globalPosition() == last_position_;
      if (!seen) {
        last_timestamp_ = move->timestamp();
        last_position_ = move->globalPosition();
        // Quiet surfaces and a busy pointer leave the pointer unchanged; hand surfaces show the
        // custom pointer, the others the default.
        if (*surface != kQuiet && Pointer() != kPointerBusy) {
          SetPointer(*surface == kHand ? kPointerCustom : kPointerDefault);
        }
      }
    }
  }
  // The event is never consumed here, so the watched widget still handles it.
  return QObject::eventFilter(watched, event);
}

}  // namespace tq
