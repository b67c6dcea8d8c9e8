// Copyright 2026 Harrowfen. All rights reserved.
//
// The program folder and the shared existence test.

#ifndef TABLOQUILL_SHELL_PROGRAM_FOLDER_H_
#define TABLOQUILL_SHELL_PROGRAM_FOLDER_H_

#include <QString>

namespace tq {

// The folder holding the program file, without a trailing separator. Resource paths are
// formed by appending a name that starts with "/" ("/HAND-M.CUR", "/x/o.cjs").
QString ProgramFolder();

// Tests lay out their own program folder; an empty text goes back to the real one.
void SetProgramFolderForTesting(const QString& folder);

// True when the last-modified time of the path can be read: files and folders alike.
bool FileExists(const QString& path);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_PROGRAM_FOLDER_H_
