// Copyright 2026 Harrowfen. All rights reserved.

#include "options/import_options.h"

namespace tq {

// Only the exact "Other" text "{TAB}" becomes a tab; "{tab}" or " {TAB}" pass through as typed.
// kNone, and any value outside the enumeration, leave the switch and give the empty text.
QString ResolveSeparator(SeparatorChoice choice, const QString& otherText) {
  switch (choice) {
    case SeparatorChoice::kCommaSpace:
      return QStringLiteral(", ");
    case SeparatorChoice::kComma:
      return QStringLiteral(",");
    case SeparatorChoice::kOther:
      if (otherText == QLatin1StringView("{TAB}")) return QStringLiteral("\t");
      return otherText;
    case SeparatorChoice::kNone:
      break;
  }
  return QString();
}

}  // namespace tq
