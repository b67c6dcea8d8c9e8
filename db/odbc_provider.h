// Copyright 2026 Harrowfen. All rights reserved.
//
// The provider check run once at start-up: can the data-access component be created? When
// the failure looks like a missing database provider, the user is told so and offered the
// download pages of the Access Database Engine.

#ifndef TABLOQUILL_DB_ODBC_PROVIDER_H_
#define TABLOQUILL_DB_ODBC_PROVIDER_H_

#include <QString>
#include <QStringList>

#include "db/component.h"

namespace odbc_provider {

inline constexpr const char* kSupportAddress = "support@harrowfen.example";
inline constexpr const char* kDownload2010 =
    "https://www.microsoft.com/en-us/download/details.aspx?id=13255";
inline constexpr const char* kDownload2016 =
    "https://www.microsoft.com/en-us/download/details.aspx?id=54920";

// What the check needs from the desktop.
class ProviderCheckHost {
 public:
  virtual ~ProviderCheckHost() = default;
  // A Yes/No question without icon, Yes the default; true for Yes.
  virtual bool askYesNo(const QString& text, const QString& title) = 0;
  // Opens a web page with the desktop's default program; may throw, failures are ignored.
  virtual void openUrl(const QString& url) = 0;
};

// The message shown for a missing provider, lines joined by CR LF.
QString MissingProviderMessage();

// True when a connection object can be created. Never throws.
bool IsProviderAvailable(const ado::ComponentRegistry& registry, ProviderCheckHost& host,
                         const QString& applicationTitle);

}  // namespace odbc_provider

#endif  // TABLOQUILL_DB_ODBC_PROVIDER_H_
