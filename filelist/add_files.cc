// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/add_files.h"

#include "shell/app_title.h"
#include "shell/setting_keys.h"
#include "filelist/add_folder.h"
#include "filelist/yield_clock.h"

namespace tq {

AddFileCommands::AddFileCommands(FileList* list, const Hosts& hosts) : list_(list), hosts_(hosts) {}

void AddFileCommands::AddTextFiles() {
  FileOpenRequest request;
  request.title = QString::fromLatin1(kDialogTitle);
  request.filter = QString::fromLatin1(kDialogFilter);
  request.flags = kDialogFlags;
  request.multi_select = true;
  // The dialog hands back the whole selection, however large: there is no result text that
  // could overflow, so no selection is ever refused as too many.
  const QStringList paths = hosts_.dialog->ShowOpen(request);
  if (paths.isEmpty()) return;
  if (paths.size() == 1) {
    list_->Append(paths.first());
    return;
  }
  QStringList collapsed;
  collapsed.reserve(paths.size());
  for (const QString& path : paths) collapsed.append(add_folder::CollapseBackslashes(path));
  list_->AppendAll(collapsed);
}

int AddFileCommands::AddAllFilesInFolder() {
  const QString extension_key = QString::fromLatin1(setting_keys::kExtension);
  const QString answer =
      hosts_.input->InputBox(QString::fromLatin1(kExtensionPrompt), ApplicationTitle(),
                             hosts_.settings->getSettingOrDefault(extension_key));
  if (answer.isEmpty()) return 0;
  hosts_.settings->saveSetting(extension_key, answer);

  const QString last_folder_key = QString::fromLatin1(setting_keys::kLastFolder);
  const QString folder = hosts_.dialog->BrowseForFolder(
      QString::fromLatin1(kFolderPrompt), hosts_.settings->getSettingOrDefault(last_folder_key));
  if (folder.isEmpty()) return 0;
  hosts_.settings->saveSetting(last_folder_key, folder);

  // The window is busy for the scan only; a scan that fails part-way must not leave it busy,
  // or the list could never be edited again.
  struct BusyPointer {
    PointerHost* pointer;
    explicit BusyPointer(PointerHost* p) : pointer(p) {
      if (pointer != nullptr) pointer->SetPointer(kPointerBusy);
    }
    ~BusyPointer() {
      if (pointer != nullptr) pointer->SetPointer(kPointerDefault);
    }
  } busy(hosts_.pointer);
  YieldClock clock(hosts_.yielder);
  const add_folder::ScanHost scan{&clock, hosts_.messages};
  // The answer goes into the pattern exactly as typed: "*" lists every file.
  return add_folder::ScanFolderInto(folder, QStringLiteral("*.") + answer, list_, scan);
}

}  // namespace tq
