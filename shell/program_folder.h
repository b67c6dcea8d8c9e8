// Copyright 2026 Harrowfen. All rights reserved.
//
// The program folder and the shared existence test.

#ifndef TABLOQUILL_SHELL_PROGRAM_FOLDER_H_
#define TABLOQUILL_SHELL_PROGRAM_FOLDER_H_

#include <QString>

namespace tq {

// The folder holding the program's files (cursor, drag icon, skin file, samples), without a
// trailing separator. Resource paths are formed by appending a name that starts with "/"
// ("/HAND-M.CUR", "/x/o.cjs"). See ResolveProgramFolder.
QString ProgramFolder();

// The program folder for a program file in executable_folder: the installed data folder (its
// place relative to the installed programs is fixed when the build is configured) when that
// exists, else executable_folder itself, as in the build tree where the files lie beside the
// programs.
QString ResolveProgramFolder(const QString& executable_folder);

// Tests lay out their own program folder; an empty text goes back to the real one.
void SetProgramFolderForTesting(const QString& folder);

// True when the last-modified time of the path can be read: files and folders alike.
bool FileExists(const QString& path);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_PROGRAM_FOLDER_H_
