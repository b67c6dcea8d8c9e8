// Copyright 2026 Harrowfen. All rights reserved.

#include "db/odbc_provider.h"

namespace odbc_provider {

QString MissingProviderMessage() {
  const QStringList lines = {
      QStringLiteral("Error #3706: Provider cannot be found. It may not be properly installed."),
      QString(),
      QStringLiteral("You are getting this error because:"),
      QString(),
      QStringLiteral("1. Microsoft Access is not installed on your computer."),
      QString(),
      QStringLiteral(
          "2. A set of Microsoft components to transfer data is not installed on your computer."),
      QString(),
      QStringLiteral("You need to download and install Microsoft Access Database Engine 2010 or "
                     "2016 to solve this problem."),
      QString(),
      QStringLiteral("Would you like me to open the Microsoft site now so you can do this?"),
      QString(),
      QStringLiteral("(If you have any further questions please email a screenshot of this error "
                     "message to ") +
          QLatin1String(kSupportAddress) + QLatin1Char(')'),
  };
  return lines.join(QStringLiteral("\r\n"));
}

// Only whether creating a connection throws is tested, and the connection is released at the end
// of the try block. Every exception type is caught, so the function never throws. An unknown
// exception leaves number at 0 and description empty, so it counts as some other failure and
// returns false without a prompt.
bool IsProviderAvailable(const ado::ComponentRegistry& registry, ProviderCheckHost& host,
                         const QString& applicationTitle) {
  bool result = false;
  int number = 0;
  QString description;
  try {
    std::unique_ptr<ado::Connection> connection = registry.CreateConnection();
    result = true;
  } catch (const ado::AdoError& e) {
    number = e.number();
    description = e.description();
  } catch (const std::exception& e) {
    description = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  if (result) return true;

  // Either signal is enough: the description text, matched without regard to case, or the error
  // number alone when the text differs.
  const bool missingProvider =
      description.contains(QLatin1String("provider cannot be found"), Qt::CaseInsensitive) ||
      number == ado::kErrProviderNotFound;
  if (!missingProvider) return false;

  bool yes = false;
  try {
    // A host that throws counts as a No.
    yes = host.askYesNo(MissingProviderMessage(), applicationTitle);
  } catch (...) {
  }
  if (!yes) return false;
  // Each page is opened on its own, so a failure on the first does not stop the second. The result
  // stays false because the provider is still missing.
  for (const char* page : {kDownload2010, kDownload2016}) {
    try {
      host.openUrl(QString::fromLatin1(page));
    } catch (...) {
    }
  }
  return false;
}

}  // namespace odbc_provider
