// Copyright 2026 Harrowfen. All rights reserved.
//
// A window's pointer setting (0 arrow, 11 hourglass, 99 the window's own image) and the
// hover handling that switches it between the hand over buttons and the arrow elsewhere.

#ifndef TABLOQUILL_SHELL_POINTER_SETTING_H_
#define TABLOQUILL_SHELL_POINTER_SETTING_H_

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "shell/ui_host.h"

namespace tq {

class PointerSetting : public QObject, public PointerHost {
  Q_OBJECT

 public:
  explicit PointerSetting(QWidget* window);

  int Pointer() const override { return value_; }
  // 0 gives every control back its own pointer; 11 and 99 show one shape over the whole
  // window, as the window pointer does on the original platform.
  void SetPointer(int value) override;

  // The image shown for 99; without one the arrow is shown.
  void SetImage(const QCursor& cursor) { image_ = cursor; }
  bool HasImage() const { return image_.has_value(); }
  // Loads a cursor file as the image. Returns false with the reason when it cannot be read.
  bool LoadImageFile(const QString& path, QString* error);

  // Makes a surface run the hover rule on every mouse movement over it: nothing while busy,
  // else 99 when hand is true and 0 otherwise.
  void AddHoverSurface(QWidget* surface, bool hand);
  // A control without hover handling: movement over it leaves the setting as it was, rather
  // than reaching the surface that holds it.
  void AddQuietSurface(QWidget* surface);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply();
  void Watch(QWidget* surface, int rule);

  enum Rule { kQuiet = 0, kArrow = 1, kHand = 2 };

  QWidget* window_;
  int value_ = kPointerDefault;
  std::optional<QCursor> image_;
  QHash<QObject*, int> surfaces_;  // surface -> Rule
  // The movement last handled: its copies passed on to the parent surfaces are not handled
  // again, so the innermost surface decides.
  quint64 last_timestamp_ = 0;
  QPointF last_position_;
  // Controls that had a pointer of their own before the window's took over.
  QHash<QWidget*, QCursor> own_cursors_;
};

}  // namespace tq

#endif  // TABLOQUILL_SHELL_POINTER_SETTING_H_
