// Copyright 2026 Harrowfen. All rights reserved.
//
// The application title: the caption of every message box that gives no title of its own.

#ifndef TABLOQUILL_SHELL_APP_TITLE_H_
#define TABLOQUILL_SHELL_APP_TITLE_H_

#include <QString>

namespace tq {

inline constexpr char kDisplayName[] = "Tabloquill";
inline constexpr int kMaxTitleLength = 40;

// Derives the title from a display name: cut at the last space (dropping the space and the
// last word) until the text is at most 40 characters; the cut runs at least once. A text with
// no space left to cut at is kept as it is, shortened to 40 characters when longer, so a
// one-word name is its own title.
QString DeriveApplicationTitle(const QString& display_name);

// Derives the title from kDisplayName and makes it the current one.
void SetApplicationTitle();

// The current title; the display name until SetApplicationTitle has run.
QString ApplicationTitle();

}  // namespace tq

#endif  // TABLOQUILL_SHELL_APP_TITLE_H_
