// Copyright 2026 Harrowfen. All rights reserved.

#include "temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tq::testing {

TempTree::TempTree() = default;

// Only joins strings; nothing is created on disk.
QString TempTree::Path(const QString& relative) const { return root() + u'/' + relative; }

// mkpath also creates any missing parents; its result is not checked, so the path is returned even
// when creation failed.
QString TempTree::Folder(const QString& relative) {
  QDir().mkpath(Path(relative));
  return Path(relative);
}

QString TempTree::File(const QString& relative) {
  const QString path = Path(relative);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // If the file cannot be opened the path is still returned, with no file behind it.
  if (file.open(QIODevice::WriteOnly)) file.write("a, b\n1, 2\n");
  return path;
}

bool TempTree::Link(const QString& relative, const QString& target) {
  const QString path = Path(relative);
  QDir().mkpath(QFileInfo(path).path());
  // QFile::link returns false when the link cannot be made, for instance when something already
  // exists at path.
  return QFile::link(target, path);
}

QStringList TempTree::Paths(const QStringList& relatives) const {
  QStringList paths;
  for (const QString& relative : relatives) paths.append(Path(relative));
  return paths;
}

}  // namespace tq::testing
