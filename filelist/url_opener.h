// Copyright 2026 Harrowfen. All rights reserved.
//
// Hands a folder or page to the desktop's default handler (the file manager for a folder).

#ifndef TABLOQUILL_FILELIST_URL_OPENER_H_
#define TABLOQUILL_FILELIST_URL_OPENER_H_

#include <QUrl>

namespace tq {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the handler accepted the request.
  virtual bool Open(const QUrl& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
 public:
  bool Open(const QUrl& url) override;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_URL_OPENER_H_
