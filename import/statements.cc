// Copyright 2026 Harrowfen. All rights reserved.

#include "import/statements.h"

namespace tq {

QString BuildCreateTableStatement(const QString& tableName, const QStringList& columnNames) {
  QString s = QStringLiteral("CREATE TABLE `") + tableName + QStringLiteral("`(");
  for (const QString& name : columnNames) {
    s += QLatin1Char('`') + name + QStringLiteral("` VARCHAR, ");
  }
  s.chop(2);  // with no columns this eats the "`(" as the original does
  s += QStringLiteral(");");
  return s;
}

void BuildInsertStatement(const QString& tableName, const QList<QStringView>& fields,
                          qsizetype columnCount, QString* out) {
  out->clear();
  out->append(QStringLiteral("INSERT INTO `"));
  out->append(tableName);
  out->append(QStringLiteral("` VALUES("));
  for (qsizetype k = 0; k < columnCount; ++k) {
    out->append(QLatin1Char('\''));
    if (k < fields.size()) {
      for (QChar c : fields[k]) {
        if (c == QLatin1Char('\'')) {
          out->append(QStringLiteral("''"));
        } else if (c != QLatin1Char('"')) {
          out->append(c);
        }
      }
    }
    out->append(QStringLiteral("',"));
  }
  out->chop(1);  // the final comma (or, with no values, the opening parenthesis)
  out->append(QStringLiteral(");"));
  // Double quotes go wherever they stand, the table name included.
  if (tableName.contains(QLatin1Char('"'))) out->remove(QLatin1Char('"'));
}

QString BuildInsertStatement(const QString& tableName, const QList<QStringView>& fields,
                             qsizetype columnCount) {
  QString s;
  BuildInsertStatement(tableName, fields, columnCount, &s);
  return s;
}

QString BuildColumnCountQuery(const QString& tableName) {
  return QStringLiteral("SELECT * FROM `") + tableName + QLatin1Char('`');
}

}  // namespace tq
