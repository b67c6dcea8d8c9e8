// Copyright 2026 Harrowfen. All rights reserved.
//
// Small text operations behind table and column naming: the table name of a file, the
// file name of a path, a name without its extension, the character filter that cleans
// column names, and the case-blind look-up in the table list.

#ifndef TABLOQUILL_IMPORT_FUNDAMENTAL_H_
#define TABLOQUILL_IMPORT_FUNDAMENTAL_H_

#include <QString>
#include <QStringList>
#include <QStringView>

#include "options/import_options.h"

namespace tq {

// The 62 characters a column name keeps: A-Z, a-z and 0-9.
inline constexpr QStringView kAlphanumericSet =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The table name for the file at `path`, at 1-based `position` in the file list:
// with TableNaming::kFileName the file name without its extension, otherwise the table
// prefix with every "[counter]" (exact, case-sensitive) replaced by `position` in decimal.
// With no naming chosen the name is empty (the run then skips the file).
QString MakeTableName(const QString& path, qsizetype position, const ImportOptions& options);

// Everything after the last path separator, or the whole path when it has none. The
// separator is "/" here; on Windows both "\" and "/" are.
QString GetFileNameFromPath(const QString& path);

// `name` without the last "." and what follows it; unchanged when it has no ".", or when
// its only "." is its first character ("data.txt" -> "data", ".txt" stays ".txt").
QString RemoveFileExtension(const QString& name);

// The characters of `text`, in order, that are in `set` (keep) or that are not (drop).
// Characters compare exactly.
QString FilterCharacters(QStringView text, QStringView set, bool keep);

// `text` with every character outside A-Z, a-z and 0-9 removed.
QString CleanColumnName(QStringView text);

// True when some entry of `list`, lower-cased, equals `text`, lower-cased.
bool ListContainsIgnoreCase(const QStringList& list, const QString& text);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_FUNDAMENTAL_H_
