// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/url_opener.h"

#include <QDesktopServices>

namespace tq {

bool DesktopUrlOpener::Open(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace tq
