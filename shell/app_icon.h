// Copyright 2026 Harrowfen. All rights reserved.
//
// The common application icon of both windows: a small table with a header row.

#ifndef TABLOQUILL_SHELL_APP_ICON_H_
#define TABLOQUILL_SHELL_APP_ICON_H_

#include <QIcon>

namespace tq {

QIcon ApplicationIcon();

}  // namespace tq

#endif  // TABLOQUILL_SHELL_APP_ICON_H_
