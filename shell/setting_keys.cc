// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/setting_keys.h"

#include <QString>

namespace tq::setting_keys {

QVariant DefaultFor(QStringView key) {
  struct Entry {
    const char* key;
    QVariant value;
  };
  // The table is built once, on the first call. The lookup is a linear, case-sensitive exact
  // match, so "option1" finds no entry.
  static const Entry kDefaults[] = {
      {kDatabase, QString()},
      {kPassword, QString()},
      {kOption1, 1},
      {kOption2, 0},
      {kOption3, 1},
      {kOption4, 0},
      {kOption5, 1},
      {kOption6, 0},
      {kOption7, 0},
      {kOption8, 1},
      {kOption9, 0},
      {kCheck2, 0},
      {kCheck3, 0},
      {kCheck4, 0},
      {kText2, QStringLiteral("NewTable[counter]")},
      {kText3, QStringLiteral(":")},
      {kExtension, QStringLiteral("txt")},
      {kLastFolder, QString()},
      {kSnapshot, false},
  };
  for (const Entry& entry : kDefaults) {
    if (key == QLatin1StringView(entry.key)) return entry.value;
  }
  // A key that is not in the table gives an invalid QVariant, which DefaultText turns into an
  // empty text.
  return QVariant();
}

}  // namespace tq::setting_keys
