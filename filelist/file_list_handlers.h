// Copyright 2026 Harrowfen. All rights reserved.
//
// FileListHandlers: the import window's handlers for the buttons around its file list, bound
// to the list control. The window builds its buttons, lends them to Connect, and keeps this
// object for as long as the window lives:
//
//   PushButton2 "Move Up", PushButton3 "Add Text File(s)", PushButton4 "Add All File(s) In
//   Folder", PushButton7 "Move Down", PushButton9 "Clear List", PushButton10 "Load
//   Sample/Example Files".
//
// Each handler traps failures and shows the window's error report, naming "Form2." and the
// handler, as the window's own handlers do.

#ifndef TABLOQUILL_FILELIST_FILE_LIST_HANDLERS_H_
#define TABLOQUILL_FILELIST_FILE_LIST_HANDLERS_H_

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/settings_store.h"
#include "app/ui_host.h"
#include "filelist/add_files.h"
#include "filelist/file_list_view.h"
#include "filelist/url_opener.h"

class QAbstractButton;

namespace tq {

struct FileListServices {
  SettingsStore* settings = nullptr;  // required
  MessageHost* messages = nullptr;    // required
  PointerHost* pointer = nullptr;     // the window's pointer, the busy flag; may be null
  // The rest may be left null: the handlers then use the desktop's own (Qt dialogs, the
  // event loop, the desktop's URL opener).
  InputHost* input = nullptr;
  FileDialogHost* dialog = nullptr;
  YieldHost* yielder = nullptr;
  UrlOpener* opener = nullptr;
  // The folder holding "Samples/"; empty for the program folder.
  QString program_folder;
};

class FileListHandlers : public QObject {
  Q_OBJECT

 public:
  // Hands the services to `view` as well (its Delete key, double-click and drops).
  FileListHandlers(FileListView* view, const FileListServices& services, QObject* parent = nullptr);
  ~FileListHandlers() override;

  // Connects the clicks of the window's buttons; any may be null.
  void Connect(QAbstractButton* move_up, QAbstractButton* add_files, QAbstractButton* add_folder,
               QAbstractButton* move_down, QAbstractButton* clear_list,
               QAbstractButton* load_samples);

  void PushButton2_Click();
  void PushButton3_Click();
  void PushButton4_Click();
  void PushButton7_Click();
  void PushButton9_Click();
  void PushButton10_Click();

 private:
  // Runs `step`; a failure is reported for `handler` at `line`.
  void Trap(const char* handler, int line, const std::function<void()>& step);

  FileListView* view_;
  FileListServices services_;
  std::unique_ptr<InputHost> own_input_;
  std::unique_ptr<FileDialogHost> own_dialog_;
  std::unique_ptr<YieldHost> own_yielder_;
  std::unique_ptr<UrlOpener> own_opener_;
  std::unique_ptr<AddFileCommands> adding_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_FILE_LIST_HANDLERS_H_
