// Copyright 2026 Harrowfen. All rights reserved.
//
// The uniform error box of the event handlers: warning icon, OK only, title
// "Application Error", and a text naming where the failure happened and at which step.

#ifndef TABLOQUILL_SHELL_ERROR_REPORT_H_
#define TABLOQUILL_SHELL_ERROR_REPORT_H_

#include <QString>

#include "shell/ui_host.h"

namespace tq {

inline constexpr char kSupportAddress[] = "support@harrowfen.example";
inline constexpr char kErrorReportTitle[] = "Application Error";

// "in Quillport2021/08/31." + location + " ", the prefix every handler's report uses.
// location is "<window or module>.<handler>", e.g. "Form1.Form_Load".
QString ReportPlace(const QString& location);

// The full text of a report: description, CR LF, place, "at line " and the marker, CR CR and
// the support line. place is normally ReportPlace(location); the folder scan passes its own.
QString ErrorReportMessage(const QString& description, const QString& place, int line);

// Shows the report for a handler at location ("Form2.Form_Load") and line marker.
void ErrorReport(MessageHost& host, const QString& description, const QString& location, int line);

// Same, with a place text given whole (for the module whose prefix differs).
void ErrorReportAt(MessageHost& host, const QString& description, const QString& place, int line);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_ERROR_REPORT_H_
