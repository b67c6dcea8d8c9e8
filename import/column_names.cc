// Copyright 2026 Harrowfen. All rights reserved.

#include "import/column_names.h"

#include <QSet>

#include "import/fundamental.h"

namespace tq {

// `taken` holds lower-cased names, so "Name" then "name" gives "Name" and "name2". An empty third
// field gives "Field3", or "Field33" if that name is already taken.
QStringList ColumnNamesFromHeader(const QList<QStringView>& fields) {
  QStringList names;
  names.reserve(fields.size());
  QSet<QString> taken;  // lower-cased names given so far
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const QString position = QString::number(i + 1);
    QString name = CleanColumnName(fields[i]);
    if (name.isEmpty()) name = QStringLiteral("Field") + position;
    while (taken.contains(name.toLower())) name += position;
    taken.insert(name.toLower());
    names.append(name);
  }
  return names;
}

}  // namespace tq
