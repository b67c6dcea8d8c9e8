// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/app_title.h"

namespace tq {
namespace {

QString& CurrentTitle() {
  static QString title = QLatin1String(kDisplayName);
  return title;
}

}  // namespace

QString DeriveApplicationTitle(const QString& display_name) {
  QString title = display_name;
  do {
    const qsizetype space = title.lastIndexOf(QLatin1Char(' '));
    if (space < 0) {
      // Nothing left to cut at: keep the word, within the length limit.
      return title.left(kMaxTitleLength);
    }
    title.truncate(space);
  } while (title.size() > kMaxTitleLength);
  return title;
}

void SetApplicationTitle() { CurrentTitle() = DeriveApplicationTitle(QLatin1String(kDisplayName)); }

QString ApplicationTitle() { return CurrentTitle(); }

}  // namespace tq
