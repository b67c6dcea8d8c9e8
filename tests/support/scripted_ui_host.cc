// Copyright 2026 Harrowfen. All rights reserved.

#include "scripted_ui_host.h"

namespace tq {

// Plain messages are recorded with question false, so tests can tell them apart from AskYesNo
// boxes in the same list.
void ScriptedMessageHost::ShowMessage(const QString& text, const QString& title, MessageIcon icon) {
  shown.append({text, title, icon, false});
}

// The question is recorded before it is answered; with an empty queue the answer is No.
bool ScriptedMessageHost::AskYesNo(const QString& text, const QString& title) {
  shown.append({text, title, MessageIcon::kNone, true});
  return answers.isEmpty() ? false : answers.dequeue();
}

// The title is ignored; prompts and defaults grow together, so entry i of each belongs to the same
// box.
QString ScriptedInputHost::InputBox(const QString& prompt, const QString&,
                                    const QString& default_answer) {
  prompts.append(prompt);
  defaults.append(default_answer);
  return answers.isEmpty() ? QString() : answers.dequeue();
}

// With no queued answer an empty list comes back, which callers read as a cancel.
QStringList ScriptedFileDialogHost::ShowOpen(const FileOpenRequest& request) {
  open_requests.append(request);
  return open_answers.isEmpty() ? QStringList() : open_answers.dequeue();
}

QString ScriptedFileDialogHost::BrowseForFolder(const QString&, const QString& start_folder) {
  folder_starts.append(start_folder);
  return folder_answers.isEmpty() ? QString() : folder_answers.dequeue();
}

// The second argument is ignored; every call adds one entry to shares.
void ScriptedProgressHost::Update(int file_index, int, long long rows_done, double file_share) {
  last_file = file_index;
  last_rows = rows_done;
  shares.append({file_index, file_share});
}

// This compares only the last rows_done that Update reported: with cancel_after_rows at 100, a
// report of 99 gives false and 100 gives true.
bool ScriptedProgressHost::CancelRequested() const {
  return cancel_after_rows >= 0 && last_rows >= cancel_after_rows;
}

}  // namespace tq
