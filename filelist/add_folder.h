// Copyright 2026 Harrowfen. All rights reserved.
//
// Module AddFolder: the recursive folder scan behind "Add All File(s) In Folder" and folder
// drops, the file lister with wildcard patterns, and the small path tests they use.
//
// Folder paths in a work list end with the separator ("/"). On this platform a file or
// folder is hidden when its name starts with "."; symbolic links to folders are never
// descended into, so link loops cannot trap the scan; folders that cannot be read are left
// out without a message.

#ifndef TABLOQUILL_FILELIST_ADD_FOLDER_H_
#define TABLOQUILL_FILELIST_ADD_FOLDER_H_

#include <QString>
#include <QStringList>

#include "shell/ui_host.h"
#include "filelist/yield_clock.h"

namespace tq {

class FileList;

namespace add_folder {

// Folder paths and sub-folder names of this length or more are not scanned.
inline constexpr int kMaxPathChars = 260;

// The place named by the scan's error reports (the module's own prefix).
inline constexpr char kScanPlace[] = "in Merrowfield2021/08/31.AddFolder.GetSubDirectories2016 ";

// The separator the scan puts between a folder and a name.
inline constexpr QChar kSeparator = u'/';

// What a scan reports to and yields through. Both may be null.
struct ScanHost {
  YieldClock* clock = nullptr;
  MessageHost* messages = nullptr;
};

// True when `path` names an existing folder (links followed).
bool IsFolder(const QString& path);

// True when `path` names an existing regular file that can be opened for reading now.
// Folders, devices, pipes and missing paths give false; opening never blocks.
bool CanOpenFile(const QString& path);

// Replaces each pair of consecutive separators by one, in one pass from the left (a run of
// three becomes two). With `keep_leading_pair` a path that starts with a separator gets
// exactly two leading separators (network paths on Windows).
QString CollapseSeparators(const QString& path, QChar separator, bool keep_leading_pair);

// CollapseSeparators with this platform's separator and rule.
QString CollapseBackslashes(const QString& path);

// True when some character has a Windows-1252 code below 32, from 127 to 159, or 63 ("?";
// also characters the code page cannot represent).
bool HasBadNameCharacters(const QString& name);

// Wildcard match of a whole name: "*" any run, "?" one character, letters compared without
// regard to case. "*.*" matches every name, with or without a dot.
bool WildcardMatch(const QString& pattern, const QString& name);

// Hidden in the sense the scan skips: a name starting with ".".
bool IsHiddenName(const QString& name);

// The names (no folder part) of the files in `folder` matching `pattern`, sub-folders
// excluded, hidden files included, kept only when CanOpenFile holds; sorted without regard
// to case. Empty when nothing matches or the folder cannot be read.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern,
                              YieldClock* clock = nullptr);

// Appends to `folders` (each ending with the separator) every sub-folder, level by level:
// the given folders, then all their direct sub-folders grouped by parent, then the next
// level, and so on (only the first level when `recurse` is false). A folder that cannot be
// listed (missing, access denied) is removed from the list; any other failure shows the
// scan's error report and the scan goes on.
void GetSubDirectories2016(QStringList& folders, bool recurse, const ScanHost& host);

// The file loop shared by "Add All" and folder drops: for each folder of `work` (as left by
// GetSubDirectories2016), every file matching `pattern` that does not start with "~", can be
// opened and is not hidden is appended to `list`, with the separators collapsed. Appends are
// handed to the list in batches before each yield. Returns the number appended.
int AppendFolderFiles(const QStringList& work, const QString& pattern, FileList* list,
                      const ScanHost& host);

// Scans `folder` and every folder below it and appends the matching files: the whole of a
// folder drop, and the part of "Add All" after the prompts. Returns the number appended.
int ScanFolderInto(const QString& folder, const QString& pattern, FileList* list,
                   const ScanHost& host);

}  // namespace add_folder
}  // namespace tq

#endif  // TABLOQUILL_FILELIST_ADD_FOLDER_H_
