// Copyright 2026 Harrowfen. All rights reserved.
//
// Files and folders dropped from the file manager onto the list. Only drops that carry local
// file URLs are taken; a dropped folder brings every file below it (pattern "*.*"), without a
// prompt, without touching the settings and without setting the window busy.

#ifndef TABLOQUILL_FILELIST_FILE_DROP_H_
#define TABLOQUILL_FILELIST_FILE_DROP_H_

#include <QStringList>

#include "filelist/add_folder.h"
#include "filelist/file_list.h"

class QMimeData;

namespace tq {

// True when the dragged data offers at least one local file or folder.
bool AcceptsFileDrop(const QMimeData* data);

// The local paths of the dropped data, in the order the source gave them.
QStringList DroppedPaths(const QMimeData* data);

// Appends the dropped paths at the end of the list, in order: files as they are (no test of
// existence, type or duplicates), folders as the files found below them.
void DropPaths(const QStringList& paths, FileList* list, const add_folder::ScanHost& host);

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_FILE_DROP_H_
