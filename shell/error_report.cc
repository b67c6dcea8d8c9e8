// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/error_report.h"

namespace tq {

// The trailing space separates the location from the "at line" text that ErrorReportMessage
// appends.
QString ReportPlace(const QString& location) {
  return QStringLiteral("in Quillport2021/08/31.") + location + QLatin1Char(' ');
}

QString ErrorReportMessage(const QString& description, const QString& place, int line) {
  return description + QStringLiteral("\r\n") + place + QStringLiteral("at line ") +
         QString::number(line) + QStringLiteral("\r\r") +
         QStringLiteral("Please email screenshot of this message to ") +
         QLatin1String(kSupportAddress);
}

// Builds the place from the location, then shows it exactly as ErrorReportAt does.
void ErrorReport(MessageHost& host, const QString& description, const QString& location, int line) {
  ErrorReportAt(host, description, ReportPlace(location), line);
}

void ErrorReportAt(MessageHost& host, const QString& description, const QString& place, int line) {
  // Always shown with the warning icon and the fixed report title.
  host.ShowMessage(ErrorReportMessage(description, place, line), QLatin1String(kErrorReportTitle),
                   MessageIcon::kWarning);
}

}  // namespace tq
