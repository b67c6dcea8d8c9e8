// Copyright 2026 Harrowfen. All rights reserved.
//
// The common application icon of both windows: a small table with a header row.

#ifndef TABLOQUILL_SHELL_APP_ICON_H_
#define TABLOQUILL_SHELL_APP_ICON_H_

#include <QIcon>
#include <QImage>

namespace tq {

QIcon ApplicationIcon();

// The icon drawn at size x size pixels; the installed theme icons are drawn by this too.
QImage DrawApplicationIcon(int size);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_APP_ICON_H_
