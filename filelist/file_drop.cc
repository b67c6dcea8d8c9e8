// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/file_drop.h"

#include <QMimeData>
#include <QUrl>

namespace tq {

bool AcceptsFileDrop(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) return true;
  }
  return false;
}

QStringList DroppedPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr) return paths;
  const QList<QUrl> urls = data->urls();
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) paths.append(path);
  }
  return paths;
}

void DropPaths(const QStringList& paths, FileList* list, const add_folder::ScanHost& host) {
  // Files go in as one change per run of files: a drop of many thousands stays quick.
  QStringList files;
  for (const QString& path : paths) {
    if (add_folder::IsFolder(path)) {
      list->AppendAll(files);
      files.clear();
      QString folder = path;
      // A folder URL may end with the separator; the scan adds its own.
      while (folder.size() > 1 && folder.endsWith(add_folder::kSeparator)) folder.chop(1);
      add_folder::ScanFolderInto(folder, QStringLiteral("*.*"), list, host);
    } else {
      files.append(path);
    }
  }
  list->AppendAll(files);
}

}  // namespace tq
