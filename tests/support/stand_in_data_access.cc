// Copyright 2026 Harrowfen. All rights reserved.

#include "stand_in_data_access.h"

#include <QListWidget>

#include "shell/program_folder.h"

namespace tq {

DataAccess StandInDataAccess() {
  DataAccess data;
  data.is_provider_available = [] { return true; };
  // An existing file gives an empty table list; a missing one gives nullopt.
  data.get_access_tables = [](const QString& path) -> std::optional<QStringList> {
    if (!FileExists(path)) return std::nullopt;
    return QStringList();
  };
  // The third argument is ignored; a missing file leaves the list unchanged.
  data.add_tables_to_listbox = [](QListWidget* list, const QString& path, const QString&) {
    if (!FileExists(path)) return;
    list->clear();
  };
  return data;
}

}  // namespace tq
