// Copyright 2026 Harrowfen. All rights reserved.
//
// Writes the application icon as PNG files for the hicolor icon theme:
// make_app_icon FOLDER NAME SIZE... writes FOLDER/SIZExSIZE/apps/NAME.png for each size.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "shell/app_icon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_app_icon FOLDER NAME SIZE...\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "make_app_icon: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString sub = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = QDir(folder).filePath(sub + QLatin1Char('/') + name + ".png");
    if (!QDir(folder).mkpath(sub) || !tq::DrawApplicationIcon(size).save(path, "PNG")) {
      std::fprintf(stderr, "make_app_icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
