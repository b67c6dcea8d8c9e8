// Copyright 2026 Harrowfen. All rights reserved.
//
// tabloquill-import: the import run from the command line.

#include <QCoreApplication>
#include <cstdio>

#include "import/cli/import_command.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  return tq::RunImportCommand(arguments, stdin, stdout, stderr);
}
