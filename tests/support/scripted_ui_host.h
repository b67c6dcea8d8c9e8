// Copyright 2026 Harrowfen. All rights reserved.
//
// Scripted host services for tests: every box is recorded, answers come from queues.

#ifndef TABLOQUILL_TESTS_SCRIPTED_UI_HOST_H_
#define TABLOQUILL_TESTS_SCRIPTED_UI_HOST_H_

#include <QList>
#include <QQueue>
#include <QStringList>
#include <utility>

#include "shell/ui_host.h"

namespace tq {

struct ShownMessage {
  QString text;
  QString title;
  MessageIcon icon = MessageIcon::kNone;
  bool question = false;
};

class ScriptedMessageHost : public MessageHost {
 public:
  void ShowMessage(const QString& text, const QString& title, MessageIcon icon) override;
  // Takes the next queued answer; No when none is queued.
  bool AskYesNo(const QString& text, const QString& title) override;

  QQueue<bool> answers;
  QList<ShownMessage> shown;
};

class ScriptedInputHost : public InputHost {
 public:
  // Takes the next queued answer; an empty text (a cancel) when none is queued.
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& default_answer) override;

  QQueue<QString> answers;
  QStringList prompts;
  QStringList defaults;
};

class ScriptedFileDialogHost : public FileDialogHost {
 public:
  QStringList ShowOpen(const FileOpenRequest& request) override;
  QString BrowseForFolder(const QString& prompt, const QString& start_folder) override;

  QQueue<QStringList> open_answers;  // an empty list is a cancel
  QQueue<QString> folder_answers;
  QList<FileOpenRequest> open_requests;
  QStringList folder_starts;
};

class ScriptedPointerHost : public PointerHost {
 public:
  int Pointer() const override { return value; }
  void SetPointer(int v) override {
    value = v;
    history.append(v);
  }

  int value = kPointerDefault;
  QList<int> history;
};

class CountingYieldHost : public YieldHost {
 public:
  void Yield() override { ++count; }
  long long count = 0;
};

class ScriptedProgressHost : public ProgressHost {
 public:
  void Begin(int file_count) override { began_with = file_count; }
  void Update(int file_index, int, long long rows_done, double file_share) override;
  bool CancelRequested() const override;
  void End() override { ended = true; }
  bool WantsEveryRow() const override { return every_row; }

  int began_with = -1;
  bool ended = false;
  // Cancel is requested once this many rows have been reported (negative: never).
  long long cancel_after_rows = -1;
  // Hear of every row, not only at the yields.
  bool every_row = false;
  long long last_rows = 0;
  int last_file = 0;
  // Every update as (file, share of that file done), in order.
  QList<std::pair<int, double>> shares;
};

}  // namespace tq

#endif  // TABLOQUILL_TESTS_SCRIPTED_UI_HOST_H_
