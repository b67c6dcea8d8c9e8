// Copyright 2026 Harrowfen. All rights reserved.
//
// The two adding buttons of the import window: "Add Text File(s)" (the multi-select file
// dialog) and "Add All File(s) In Folder" (extension prompt, folder browser, recursive scan).
// Neither tests the busy state: both work while an import run is under way.

#ifndef TABLOQUILL_FILELIST_ADD_FILES_H_
#define TABLOQUILL_FILELIST_ADD_FILES_H_

#include <QString>

#include "shell/settings_store.h"
#include "shell/ui_host.h"
#include "filelist/file_list.h"

namespace tq {

class AddFileCommands {
 public:
  struct Hosts {
    SettingsStore* settings = nullptr;
    PointerHost* pointer = nullptr;   // set busy during the scan; may be null
    MessageHost* messages = nullptr;  // the scan's error reports; may be null
    InputHost* input = nullptr;
    FileDialogHost* dialog = nullptr;
    YieldHost* yielder = nullptr;  // may be null: the scan then never yields
  };

  static constexpr char kDialogTitle[] = "Add File(s) - Hold Ctrl to select multiple files";
  static constexpr char kDialogFilter[] =
      "Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|";
  // Long names, Explorer style, multiple selection, read-only box ticked.
  static constexpr long kDialogFlags = 2621953;
  static constexpr char kExtensionPrompt[] =
      "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all "
      "doc files, etc.)";
  static constexpr char kFolderPrompt[] = "Please select folder:";

  AddFileCommands(FileList* list, const Hosts& hosts);

  // PushButton3_Click: appends the dialog's selection in the dialog's order.
  void AddTextFiles();
  // PushButton4_Click: appends every matching file of a chosen folder and of all folders
  // below it. Returns the number of files appended.
  int AddAllFilesInFolder();

 private:
  FileList* list_;
  Hosts hosts_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_ADD_FILES_H_
