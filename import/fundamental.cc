// Copyright 2026 Harrowfen. All rights reserved.

#include "import/fundamental.h"

namespace tq {

// Example: with the prefix "Imp[counter]" and position 3, the name is "Imp3"; every "[counter]" is
// replaced. kNone gives an empty name.
QString MakeTableName(const QString& path, qsizetype position, const ImportOptions& options) {
  switch (options.tableNaming) {
    case TableNaming::kFileName:
      return RemoveFileExtension(GetFileNameFromPath(path));
    case TableNaming::kPrefix: {
      QString name = options.tablePrefix;
      return name.replace(QLatin1StringView("[counter]"), QString::number(position));
    }
    case TableNaming::kNone:
      break;
  }
  return QString();
}

QString GetFileNameFromPath(const QString& path) {
#ifdef Q_OS_WIN
  // On Windows either slash ends a folder. With neither present, lastIndexOf gives -1 and the
  // whole path is returned.
  const qsizetype last = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
#else
  const qsizetype last = path.lastIndexOf(u'/');
#endif
  return path.sliced(last + 1);
}

QString RemoveFileExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Only the last dot counts: "archive.tar.gz" gives "archive.tar". A dot at position 0, as in
  // ".profile", keeps the name whole.
  return dot >= 1 ? name.first(dot) : name;
}

QString FilterCharacters(QStringView text, QStringView set, bool keep) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // With `keep` true, only characters in `set` remain; with false, they are the ones removed.
    if (set.contains(c) == keep) out.append(c);
  }
  return out;
}

QString CleanColumnName(QStringView text) {
  return FilterCharacters(text, kAlphanumericSet, /*keep=*/true);
}

bool ListContainsIgnoreCase(const QStringList& list, const QString& text) {
  // Compares lower-cased copies of both strings, so "ORDERS" matches "Orders".
  const QString wanted = text.toLower();
  for (const QString& entry : list) {
    if (entry.toLower() == wanted) return true;
  }
  return false;
}

}  // namespace tq
