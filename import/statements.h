// Copyright 2026 Harrowfen. All rights reserved.
//
// The statement texts the import sends, built exactly as the program always has: names
// put in unchanged between backquotes, every value a quoted text literal with its single
// quotes doubled, and every double quote removed from the finished text.

#ifndef TABLOQUILL_IMPORT_STATEMENTS_H_
#define TABLOQUILL_IMPORT_STATEMENTS_H_

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <vector>

#include "import/column_types.h"

namespace tq {

// CREATE TABLE `name`(`c1` VARCHAR, `c2` VARCHAR);
QString BuildCreateTableStatement(const QString& tableName, const QStringList& columnNames);
// The same with each column of its own type (`types` holds one per name).
QString BuildCreateTableStatement(const QString& tableName, const QStringList& columnNames,
                                  const std::vector<ColumnType>& types);

// INSERT INTO `name` VALUES('f1','f2',...); with exactly columnCount values: a short line is
// completed with '' and a long one loses its extra fields.
QString BuildInsertStatement(const QString& tableName, const QList<QStringView>& fields,
                             qsizetype columnCount);
// The same into *out, reusing its storage from row to row.
void BuildInsertStatement(const QString& tableName, const QList<QStringView>& fields,
                          qsizetype columnCount, QString* out);

// The same statement as UTF-8, exactly as the data-access component encodes the text
// BuildInsertStatement gives (an unpaired surrogate becomes U+FFFD); for the connection's
// ExecuteUtf8, so the text is built once in the form the engine reads.
void BuildInsertStatementUtf8(const QString& tableName, const QList<QStringView>& fields,
                              qsizetype columnCount, std::string* out);

// How values go into the row statement when an option asks for more than text.
struct RowForm {
  // Quoted reading: the double quotes a value still holds are data and stay.
  bool keepDoubleQuotes = false;
  // Detected column types (one per column, or empty): a typed column takes NULL for an
  // empty value and the value as ValueForms::StatementText gives it otherwise.
  std::vector<ColumnType> types;
  const ValueForms* forms = nullptr;  // needed with types
};
// BuildInsertStatementUtf8 with `form`; a default RowForm gives the same text.
void BuildInsertStatementUtf8(const QString& tableName, const QList<QStringView>& fields,
                              qsizetype columnCount, const RowForm& form, std::string* out);

// SELECT * FROM `name`
QString BuildColumnCountQuery(const QString& tableName);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_STATEMENTS_H_
