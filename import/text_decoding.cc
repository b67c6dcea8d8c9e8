// Copyright 2026 Harrowfen. All rights reserved.

#include "import/text_decoding.h"

#include <QStringDecoder>
#include <array>
#include <utility>

namespace tq {

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252. The rest of the code page is
// ISO 8859-1, where every byte is its own code point. 0x81, 0x8D, 0x8F, 0x90 and 0x9D are
// undefined and map to the same code points, as Windows maps them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

constexpr std::array<char16_t, 256> MakeWindows1252Table() {
  std::array<char16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<char16_t>(byte);
  for (int i = 0; i < 32; ++i) table[0x80 + i] = kHighControls[i];
  return table;
}

constexpr std::array<char16_t, 256> kWindows1252 = MakeWindows1252Table();

bool StartsWith(QByteArrayView bytes, const char* mark, qsizetype length) {
  return bytes.size() >= length && bytes.first(length) == QByteArrayView(mark, length);
}

// Decodes with Qt's decoder straight into one buffer. Returns false when the decoder met
// bytes that are not valid in `encoding`.
bool DecodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes, QString* text) {
  // The caller has dropped the mark; a second one is content and stays.
  QStringDecoder decoder(encoding,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // No encoding here yields more UTF-16 code units than it has bytes.
  QString out(bytes.size(), Qt::Uninitialized);
  const QChar* end = decoder.appendToBuffer(out.data(), bytes);
  out.truncate(end - out.constData());
  *text = std::move(out);
  return !decoder.hasError();
}

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (char byte : bytes) *out++ = kWindows1252[static_cast<unsigned char>(byte)];
  return text;
}

QString DecodeText(QByteArrayView bytes, TextEncoding* encoding) {
  TextEncoding used;
  QString text;
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    used = TextEncoding::kUtf8WithMark;
    DecodeWith(QStringDecoder::Utf8, bytes.sliced(3), &text);  // invalid bytes become U+FFFD
  } else if (StartsWith(bytes, "\xFF\xFE", 2)) {
    used = TextEncoding::kUtf16LE;
    DecodeWith(QStringDecoder::Utf16LE, bytes.sliced(2), &text);
  } else if (StartsWith(bytes, "\xFE\xFF", 2)) {
    used = TextEncoding::kUtf16BE;
    DecodeWith(QStringDecoder::Utf16BE, bytes.sliced(2), &text);
  } else if (DecodeWith(QStringDecoder::Utf8, bytes, &text)) {
    used = TextEncoding::kUtf8;
  } else {
    used = TextEncoding::kWindows1252;
    text = DecodeWindows1252(bytes);
  }
  if (encoding != nullptr) *encoding = used;
  return text;
}

}  // namespace tq
