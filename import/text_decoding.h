// Copyright 2026 Harrowfen. All rights reserved.
//
// Turns the bytes of a text file into text. A byte-order mark decides when there is one
// (UTF-8, UTF-16 little- or big-endian; the mark itself is dropped). Without one the bytes
// are UTF-8 when they are valid UTF-8, and Windows-1252 otherwise; every byte has a
// meaning in Windows-1252 (the five codes Windows leaves undefined map to the same code
// points), so decoding never fails.

#ifndef TABLOQUILL_IMPORT_TEXT_DECODING_H_
#define TABLOQUILL_IMPORT_TEXT_DECODING_H_

#include <QByteArrayView>
#include <QString>

namespace tq {

enum class TextEncoding { kUtf8, kUtf8WithMark, kUtf16LE, kUtf16BE, kWindows1252 };

// The text of `bytes`; *encoding (when not null) receives the encoding that was used.
QString DecodeText(QByteArrayView bytes, TextEncoding* encoding = nullptr);

// The text of `bytes` read as Windows-1252, one character per byte.
QString DecodeWindows1252(QByteArrayView bytes);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_TEXT_DECODING_H_
