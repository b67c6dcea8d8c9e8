// Copyright 2026 Harrowfen. All rights reserved.

#include "options/stored_import_options.h"

#include <QLocale>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "shell/setting_keys.h"
#include "shell/settings_store.h"

namespace tq {

namespace {

// Reads with the C locale, so "1.5" converts whatever the user's locale is; blanks around the text
// are trimmed, and text that does not convert fully or gives an infinity or NaN yields nullopt.
std::optional<double> ParseNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<bool> ParseOptionButtonText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0) return false;
  // Any finite number counts: "-1" and "0.5" are selected, "0" is not, while " true " is already
  // caught by the word comparison above.
  if (std::optional<double> number = ParseNumber(trimmed)) return *number != 0.0;
  return std::nullopt;
}

std::optional<CheckState> ParseCheckStateText(const QString& text) {
  std::optional<double> number = ParseNumber(text);
  // "2" gives the state with value 2, while "1.5", "3" and "-1" yield nullopt; surrounding blanks
  // are trimmed by ParseNumber.
  if (!number || *number != std::floor(*number) || *number < 0 || *number > 2) {
    return std::nullopt;
  }
  return static_cast<CheckState>(static_cast<int>(*number));
}

StoredImportOptionsReader::StoredImportOptionsReader(const SettingsStore& store) : store_(store) {}

ImportOptions StoredImportOptionsReader::readImportOptions() {
  // Cleared first so the list reports only the keys that failed in this read.
  unreadableKeys_.clear();

  // Restores one group: `selected` starts as the design state and follows each button.
  auto restoreGroup = [this]<typename Choice>(
                          Choice selected,
                          std::initializer_list<std::pair<const char*, Choice>> buttons) {
    // Trace for the separator group starting at comma-space with stored texts False, False, True:
    // the first False clears the selected comma-space to kNone, the second leaves kNone alone, and
    // True selects other. An unreadable text adds its key and changes nothing; every Choice type
    // used here must have a kNone value.
    for (const auto& [key, choice] : buttons) {
      const QString name = QString::fromLatin1(key);
      std::optional<bool> on = ParseOptionButtonText(store_.getSettingOrDefault(name));
      if (!on) {
        unreadableKeys_.append(name);
      } else if (*on) {
        selected = choice;
      } else if (selected == choice) {
        selected = Choice::kNone;
      }
    }
    return selected;
  };

  namespace k = setting_keys;
  ImportOptions options;
  const QString check = QString::fromLatin1(k::kCheck2);
  if (std::optional<CheckState> state = ParseCheckStateText(store_.getSettingOrDefault(check))) {
    options.ignoreFirstLine = *state;
  } else {
    unreadableKeys_.append(check);
  }
  // Both texts are taken as stored, with no conversion, so they never add to the unreadable keys.
  options.tablePrefix = store_.getSettingOrDefault(QString::fromLatin1(k::kText2));
  options.otherSeparatorText = store_.getSettingOrDefault(QString::fromLatin1(k::kText3));
  options.separatorChoice =
      restoreGroup(SeparatorChoice::kCommaSpace, {{k::kOption5, SeparatorChoice::kCommaSpace},
                                                  {k::kOption6, SeparatorChoice::kComma},
                                                  {k::kOption7, SeparatorChoice::kOther}});
  options.mode = restoreGroup(ImportMode::kCreateNewTable,
                              {{k::kOption1, ImportMode::kCreateNewTable},
                               {k::kOption2, ImportMode::kAppendToExistingTable}});
  options.columnNames = restoreGroup(
      ColumnNames::kFromFirstLine,
      {{k::kOption3, ColumnNames::kFromFirstLine}, {k::kOption4, ColumnNames::kUserSpecified}});
  // Starts at kNone, so with both buttons stored as not selected no naming is chosen.
  options.tableNaming = restoreGroup(TableNaming::kNone, {{k::kOption8, TableNaming::kPrefix},
                                                          {k::kOption9, TableNaming::kFileName}});
  // The two check boxes of the additions: ticked for any state but clear.
  for (auto [key, field] : {std::pair{k::kCheck3, &options.quotedFields},
                            std::pair{k::kCheck4, &options.detectTypes}}) {
    const QString name = QString::fromLatin1(key);
    // Any readable state but kUnchecked ticks the field, so a stored "2" gives true and "0" gives
    // false.
    if (std::optional<CheckState> state = ParseCheckStateText(store_.getSettingOrDefault(name))) {
      *field = *state != CheckState::kUnchecked;
    } else {
      unreadableKeys_.append(name);
    }
  }
  // With no table names set, the append target fields keep their defaults.
  if (!tableNames_.isEmpty()) {
    options.appendTargetIndex = 0;
    options.appendTargetName = tableNames_.first();
  }
  // Resolved last, since it depends on both the restored separator choice and the other-separator
  // text.
  options.separator = ResolveSeparator(options.separatorChoice, options.otherSeparatorText);
  return options;
}

}  // namespace tq
