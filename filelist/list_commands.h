// Copyright 2026 Harrowfen. All rights reserved.
//
// The list-editing commands of the import window: remove the selected entry (double-click,
// Delete key), Move Up, Move Down and Clear List. Each does nothing while the window is busy
// (an import run or a folder scan under way).

#ifndef TABLOQUILL_FILELIST_LIST_COMMANDS_H_
#define TABLOQUILL_FILELIST_LIST_COMMANDS_H_

#include "shell/ui_host.h"
#include "filelist/file_list.h"

namespace tq {

// What the commands need from the list control. Rows count from 0; -1 means none.
class ListSelection {
 public:
  virtual ~ListSelection() = default;
  virtual int SelectedRow() const = 0;
  virtual void SelectRow(int row) = 0;
  virtual void ScrollToRow(int row) = 0;
  virtual void FocusList() = 0;
};

class FileListCommands {
 public:
  // `pointer` and `messages` may be null: then the window is never busy, and reports are
  // not shown.
  FileListCommands(FileList* list, ListSelection* selection, PointerHost* pointer,
                   MessageHost* messages);

  void SetPointer(PointerHost* pointer) { pointer_ = pointer; }
  void SetMessages(MessageHost* messages) { messages_ = messages; }

  // ListView1_DblClick and the Delete key of ListView1_KeyDown.
  void RemoveSelected();
  // PushButton2_Click.
  void MoveUp();
  // PushButton7_Click.
  void MoveDown();
  // PushButton9_Click.
  void ClearList();

 private:
  bool Busy() const { return pointer_ != nullptr && pointer_->Pointer() == kPointerBusy; }
  void Report(const QString& description, const char* handler, int line);

  FileList* list_;
  ListSelection* selection_;
  PointerHost* pointer_;
  MessageHost* messages_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_LIST_COMMANDS_H_
