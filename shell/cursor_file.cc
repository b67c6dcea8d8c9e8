// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/cursor_file.h"

#include <QFile>
#include <QtEndian>

namespace tq {
namespace {

// Sizes of the file header (reserved word, type, image count), of each directory entry, and of the
// smallest bitmap info header accepted.
constexpr int kDirSize = 6;
constexpr int kEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;

// Little-endian readers; every caller checks the byte count before reading at an offset.
quint16 U16(const QByteArray& d, qsizetype at) {
  return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.constData()) + at);
}
quint32 U32(const QByteArray& d, qsizetype at) {
  return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(d.constData()) + at);
}
qint32 I32(const QByteArray& d, qsizetype at) { return static_cast<qint32>(U32(d, at)); }

// Sets *error when given and returns false, so each failure is returned in one statement.
bool Fail(QString* error, const char* why) {
  if (error != nullptr) *error = QString::fromLatin1(why);
  return false;
}

// Bytes of one bitmap row, padded to a 32-bit boundary.
qsizetype RowBytes(int width, int bits) { return ((qsizetype(width) * bits + 31) / 32) * 4; }

// The header gives its own size, the width, the doubled height (colour rows plus mask rows), bit
// count, compression and colours used; the palette, colour rows and AND-mask rows follow in that
// order.
bool DecodeBitmap(const QByteArray& res, QImage* image, QString* error) {
  if (res.size() < kBitmapHeaderSize || U32(res, 0) < kBitmapHeaderSize) {
    return Fail(error, "cursor bitmap header is truncated");
  }
  const qint32 width = I32(res, 4);
  const qint32 double_height = I32(res, 8);
  const int bits = U16(res, 14);
  const quint32 compression = U32(res, 16);
  quint32 colours_used = U32(res, 32);
  // Sizes outside these limits are rejected, as is an odd doubled height, which cannot split into
  // a colour half and a mask half.
  if (width <= 0 || width > 1024 || double_height <= 0 || double_height > 2048 ||
      double_height % 2 != 0) {
    return Fail(error, "cursor bitmap has an unusable size");
  }
  if (compression != 0) return Fail(error, "compressed cursor bitmaps are not supported");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return Fail(error, "cursor bitmap has an unsupported colour depth");
  }
  const int height = double_height / 2;
  qsizetype at = U32(res, 0);
  QList<QRgb> palette;
  if (bits <= 8) {
    // A colour count of 0 or above 2^bits means the full palette, e.g. 256 entries at 8 bits; each
    // entry is stored blue, green, red, reserved.
    if (colours_used == 0 || colours_used > (1u << bits)) colours_used = 1u << bits;
    if (res.size() < at + qsizetype(colours_used) * 4) {
      return Fail(error, "cursor palette is truncated");
    }
    for (quint32 i = 0; i < colours_used; ++i, at += 4) {
      const auto* p = reinterpret_cast<const uchar*>(res.constData()) + at;
      palette.append(qRgb(p[2], p[1], p[0]));
    }
  }
  // Example: width 20 at 24 bits gives (480 + 31) / 32 = 15 words, so 60 bytes per row, while the
  // 1-bit mask of that width needs 4 bytes.
  const qsizetype xor_row = RowBytes(width, bits);
  const qsizetype and_row = RowBytes(width, 1);
  const qsizetype xor_at = at;
  const qsizetype and_at = xor_at + xor_row * height;
  // One check covers palette, colour rows and mask together, since the mask rows end last.
  if (res.size() < and_at + and_row * height) return Fail(error, "cursor pixels are truncated");

  const auto* base = reinterpret_cast<const uchar*>(res.constData());
  QImage img(width, height, QImage::Format_ARGB32);
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    const uchar* row = base + xor_at + xor_row * (height - 1 - y);  // rows run bottom-up
    const uchar* mask = base + and_at + and_row * (height - 1 - y);
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb colour = 0;
      int alpha = 255;
      switch (bits) {
        case 32:
          colour = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
          alpha = row[x * 4 + 3];
          if (alpha != 0) any_alpha = true;
          break;
        case 24:
          colour = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
          break;
        default: {
          const int per_byte = 8 / bits;
          // Pixels fill each byte from its high bits: at 4 bits, x = 2 reads the high nibble
          // (shift 4) and x = 3 the low one (shift 0). An index past the palette draws black.
          const int shift = (per_byte - 1 - x % per_byte) * bits;
          const int index = (row[x / per_byte] >> shift) & ((1 << bits) - 1);
          colour = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        }
      }
      // Mask bits also run from the high bit, one bit per pixel.
      const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
      line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
      // Without an alpha channel: mask set on black is transparent, mask set on any other colour
      // is opaque black, and mask clear keeps the colour fully opaque.
      if (bits != 32) {
        // Screen-inverting pixels (mask set, colour not black) are drawn black.
        const bool transparent = masked && (colour & 0xFFFFFF) == 0;
        line[x] = transparent ? qRgba(0, 0, 0, 0) : (masked ? qRgba(0, 0, 0, 255) : line[x]);
      } else {
        line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), masked ? 0 : 255);
      }
    }
  }
  // A 32-bit image whose alpha is zero everywhere is taken as having no alpha and keeps the
  // mask-based transparency of the first pass.
  if (bits == 32 && any_alpha) {
    // The alpha channel wins over the mask when the file carries one.
    for (int y = 0; y < height; ++y) {
      const uchar* row = base + xor_at + xor_row * (height - 1 - y);
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < width; ++x) {
        line[x] = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
      }
    }
  }
  *image = img;
  return true;
}

}  // namespace

bool DecodeCursor(const QByteArray& data, CursorImage* out, QString* error) {
  if (data.size() < kDirSize) return Fail(error, "cursor file is too short");
  // The reserved word must be 0 and the type 2, the cursor type of this format.
  if (U16(data, 0) != 0 || U16(data, 2) != 2) return Fail(error, "not a cursor file");
  const int count = U16(data, 4);
  if (count == 0) return Fail(error, "cursor file holds no image");
  if (data.size() < kDirSize + qsizetype(count) * kEntrySize) {
    return Fail(error, "cursor directory is truncated");
  }
  // Picks the widest entry, a width byte of 0 meaning 256; the strict comparison keeps the first
  // of equal widths.
  int best = -1;
  int best_width = -1;
  for (int i = 0; i < count; ++i) {
    const qsizetype e = kDirSize + qsizetype(i) * kEntrySize;
    const int width = static_cast<uchar>(data[e]) == 0 ? 256 : static_cast<uchar>(data[e]);
    if (width > best_width) {
      best = i;
      best_width = width;
    }
  }
  const qsizetype e = kDirSize + qsizetype(best) * kEntrySize;
  const QPoint hot(U16(data, e + 4), U16(data, e + 6));
  const quint32 size = U32(data, e + 8);
  const quint32 offset = U32(data, e + 12);
  // Compared without adding offset and size, so a large offset cannot wrap around; fewer than 8
  // bytes cannot hold a bitmap header or the PNG signature.
  if (offset > quint32(data.size()) || size > quint32(data.size()) - offset || size < 8) {
    return Fail(error, "cursor image lies outside the file");
  }
  const QByteArray res = data.mid(offset, size);
  QImage image;
  // A payload starting with the PNG signature is decoded by Qt; anything else is read as a bitmap.
  if (res.startsWith("\x89PNG\r\n\x1a\n")) {
    if (!image.loadFromData(res, "PNG")) return Fail(error, "cursor PNG image does not decode");
    image = image.convertToFormat(QImage::Format_ARGB32);
  } else if (!DecodeBitmap(res, &image, error)) {
    return false;
  }
  out->image = image;
  // The stored hot spot is clamped into the image, so a 32 by 32 image with hot spot (40, 5) gets
  // (31, 5).
  out->hot_spot =
      QPoint(qBound(0, hot.x(), image.width() - 1), qBound(0, hot.y(), image.height() - 1));
  return true;
}

bool ReadCursorFile(const QString& path, CursorImage* out, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error != nullptr) *error = file.errorString();
    return false;
  }
  // The whole file is read into memory before decoding.
  return DecodeCursor(file.readAll(), out, error);
}

}  // namespace tq
