// Copyright 2026 Harrowfen. All rights reserved.
//
// The host services drawn with Qt: message and input boxes, file dialogs, yielding, progress.

#ifndef TABLOQUILL_SHELL_QT_UI_HOST_H_
#define TABLOQUILL_SHELL_QT_UI_HOST_H_

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QWidget>

#include "shell/ui_host.h"

namespace tq {

// CR LF and lone CR become line feeds, the breaks Qt draws.
QString DisplayText(const QString& text);

// "name|pattern|name|pattern|" as Qt name filters ("name (pattern pattern)").
QStringList QtNameFilters(const QString& filter);

// Boxes are owned by the active window at the time they are shown.
class QtMessageHost : public MessageHost {
 public:
  void ShowMessage(const QString& text, const QString& title, MessageIcon icon) override;
  bool AskYesNo(const QString& text, const QString& title) override;
};

class QtInputHost : public InputHost {
 public:
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& default_answer) override;
};

class QtFileDialogHost : public FileDialogHost {
 public:
  QStringList ShowOpen(const FileOpenRequest& request) override;
  QString BrowseForFolder(const QString& prompt, const QString& start_folder) override;
};

// Runs pending events, but at most once per interval: a loop may call Yield() per value and
// still pay for an event-loop pass only every 20 ms.
class QtYieldHost : public YieldHost {
 public:
  explicit QtYieldHost(int interval_ms = 20);
  void Yield() override;

 private:
  int interval_ms_;
  QElapsedTimer since_last_;
};

// A modeless progress box over a window, with a Cancel button.
class QtProgressHost : public ProgressHost {
 public:
  explicit QtProgressHost(QWidget* owner) : owner_(owner) {}
  ~QtProgressHost() override;
  void Begin(int file_count) override;
  void Update(int file_index, int file_count, long long rows_done, double file_share) override;

  // Steps of the bar per file.
  static constexpr int kStepsPerFile = 1000;
  bool CancelRequested() const override;
  void End() override;

 private:
  QPointer<QWidget> owner_;
  QPointer<QProgressDialog> dialog_;
};

}  // namespace tq

#endif  // TABLOQUILL_SHELL_QT_UI_HOST_H_
