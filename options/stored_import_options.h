// Copyright 2026 Harrowfen. All rights reserved.
//
// StoredImportOptionsReader: the import options as the option panel restores them from
// the settings store, without a window. Each group is restored button by button in the
// order of their numbers: a button stored as selected clears the others of its group, a
// button stored as not selected clears itself only, and a stored text that does not
// convert leaves the group as it was (the window's design state: create mode, names from
// the first line, comma-space, and no naming button). Missing keys give the first-run
// values.

#ifndef TABLOQUILL_OPTIONS_STORED_IMPORT_OPTIONS_H_
#define TABLOQUILL_OPTIONS_STORED_IMPORT_OPTIONS_H_

#include <QString>
#include <QStringList>
#include <optional>

#include "options/import_options_reader.h"

namespace tq {

class SettingsStore;

// A stored option-button text as a Boolean: "True" or "False" in any letter case, or a
// number (non-zero is selected), surrounding blanks allowed. nullopt when it converts not.
std::optional<bool> ParseOptionButtonText(const QString& text);

// A stored check-box text as its state: a whole number from 0 to 2. nullopt otherwise.
std::optional<CheckState> ParseCheckStateText(const QString& text);

class StoredImportOptionsReader : public ImportOptionsReader {
 public:
  // `store` must outlive the reader.
  explicit StoredImportOptionsReader(const SettingsStore& store);

  // The names of the database's tables in display order; the append target is the first
  // of them, as the table list selects it when filled. Empty by default (no target).
  void setTableNames(const QStringList& names) { tableNames_ = names; }

  ImportOptions readImportOptions() override;

  // The keys whose stored text did not convert at the last read, in restore order.
  const QStringList& unreadableKeys() const { return unreadableKeys_; }

 private:
  const SettingsStore& store_;
  QStringList tableNames_;
  QStringList unreadableKeys_;
};

}  // namespace tq

#endif  // TABLOQUILL_OPTIONS_STORED_IMPORT_OPTIONS_H_
