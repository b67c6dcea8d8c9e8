// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/program_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tq {
namespace {

QString& FolderOverride() {
  static QString folder;
  return folder;
}

}  // namespace

QString ResolveProgramFolder(const QString& executable_folder) {
  // Installed, the programs sit in bin/ and their files in share/tabloquill/; a relative
  // path keeps the installed tree movable (another prefix, a package unpacked elsewhere).
  const QString installed = QDir::cleanPath(executable_folder + QLatin1Char('/') +
                                            QStringLiteral(TQ_INSTALLED_PROGRAM_FOLDER));
  QString folder = QFileInfo(installed).isDir() ? installed : executable_folder;
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

QString ProgramFolder() {
  if (!FolderOverride().isEmpty()) return FolderOverride();
  return ResolveProgramFolder(QCoreApplication::applicationDirPath());
}

void SetProgramFolderForTesting(const QString& folder) { FolderOverride() = folder; }

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && info.lastModified().isValid();
}

}  // namespace tq
