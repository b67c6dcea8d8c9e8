// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/list_commands.h"

#include "shell/error_report.h"

namespace tq {

namespace {

// Shared text of the Move Up and Move Down reports.
const QString kNoSelection = QStringLiteral("No entry of the file list is selected.");

}  // namespace

FileListCommands::FileListCommands(FileList* list, ListSelection* selection, PointerHost* pointer,
                                   MessageHost* messages)
    : list_(list), selection_(selection), pointer_(pointer), messages_(messages) {}

void FileListCommands::Report(const QString& description, const char* handler, int line) {
  // Without a MessageHost the report is dropped silently.
  if (messages_ == nullptr) return;
  ErrorReport(*messages_, description, QStringLiteral("Form2.") + QLatin1StringView(handler), line);
}

void FileListCommands::RemoveSelected() {
  if (Busy() || list_->IsEmpty()) return;
  const int row = selection_->SelectedRow();
  // With no selection nothing happens and nothing is reported.
  if (row < 0) return;
  list_->RemoveAt(row);
}

void FileListCommands::MoveUp() {
  if (Busy() || list_->IsEmpty()) return;
  const int row = selection_->SelectedRow();
  // With no selection this reports and then takes the row < 1 branch below. For row 3, rows 2 and
  // 3 swap and row 2 is selected.
  if (row < 0) Report(kNoSelection, "PushButton2_Click", 104);
  // Already first, or nothing selected: only the focus moves.
  if (row < 1) {
    selection_->FocusList();
    return;
  }
  list_->Swap(row - 1, row);
  selection_->SelectRow(row - 1);
  selection_->ScrollToRow(row - 1);
  selection_->FocusList();
}

void FileListCommands::MoveDown() {
  if (Busy() || list_->IsEmpty()) return;
  const int row = selection_->SelectedRow();
  if (row < 0) {
    // The entries stay as they are; one report says why nothing moved.
    Report(kNoSelection, "PushButton7_Click", 104);
    selection_->FocusList();
    return;
  }
  // The last row, Count() - 1, cannot move down; only the focus moves.
  if (row >= list_->Count() - 1) {
    selection_->FocusList();
    return;
  }
  list_->Swap(row, row + 1);
  selection_->SelectRow(row + 1);
  selection_->ScrollToRow(row + 1);
  selection_->FocusList();
}

void FileListCommands::ClearList() {
  // Unlike the other commands, this runs on an empty list too.
  if (Busy()) return;
  list_->Clear();
}

}  // namespace tq
