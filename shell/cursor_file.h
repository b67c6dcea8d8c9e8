// Copyright 2026 Harrowfen. All rights reserved.
//
// Reads Windows cursor files (.cur): the image with its transparency and the hot spot. Qt's
// image readers drop the hot spot, so the pointer files are read here.

#ifndef TABLOQUILL_SHELL_CURSOR_FILE_H_
#define TABLOQUILL_SHELL_CURSOR_FILE_H_

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

namespace tq {

struct CursorImage {
  QImage image;  // ARGB32, transparency from the alpha channel or the AND mask
  QPoint hot_spot;
};

// Decodes the largest image of a cursor file held in memory. Both payload kinds are read:
// a device-independent bitmap (1, 4, 8, 24 or 32 bits per pixel, with its AND mask) and PNG.
// Returns false with a reason in *error for anything malformed.
bool DecodeCursor(const QByteArray& data, CursorImage* out, QString* error);

// Reads and decodes a cursor file.
bool ReadCursorFile(const QString& path, CursorImage* out, QString* error);

}  // namespace tq

#endif  // TABLOQUILL_SHELL_CURSOR_FILE_H_
