// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/program_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace tq {
namespace {

QString& FolderOverride() {
  static QString folder;
  return folder;
}

}  // namespace

QString ProgramFolder() {
  if (!FolderOverride().isEmpty()) return FolderOverride();
  QString folder = QCoreApplication::applicationDirPath();
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

void SetProgramFolderForTesting(const QString& folder) { FolderOverride() = folder; }

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && info.lastModified().isValid();
}

}  // namespace tq
