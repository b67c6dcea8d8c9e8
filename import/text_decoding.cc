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

// True when `bytes` end in the middle of a UTF-8 sequence: a lead byte followed by fewer
// continuation bytes than it announces.
bool EndsInsideUtf8Sequence(QByteArrayView bytes) {
  for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back;
  }
  return false;
}

// Decodes UTF-8 straight into one buffer, a piece at a time. Returns false when the bytes
// are not valid UTF-8; with `stopAtError` it stops at the first piece that shows it, so a
// file that is not UTF-8 costs little before it is read as Windows-1252. Otherwise invalid
// bytes become U+FFFD.
bool DecodeUtf8(QByteArrayView bytes, bool stopAtError, QString* text) {
  constexpr qsizetype kPiece = qsizetype{1} << 20;
  // The caller has dropped the mark; a second one is content and stays.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  // UTF-8 never yields more UTF-16 code units than it has bytes.
  QString out(bytes.size() + 1, Qt::Uninitialized);
  QChar* end = out.data();
  for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
    end = decoder.appendToBuffer(end, bytes.sliced(at, qMin(kPiece, bytes.size() - at)));
    if (stopAtError && decoder.hasError()) return false;
  }
  bool valid = !decoder.hasError();
  if (EndsInsideUtf8Sequence(bytes)) {
    valid = false;
    *end++ = QChar::ReplacementCharacter;
  }
  out.truncate(end - out.constData());
  *text = std::move(out);
  return valid;
}

QString DecodeUtf16(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
  QStringDecoder decoder(encoding,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString out(bytes.size() / 2 + 1, Qt::Uninitialized);
  const QChar* end = decoder.appendToBuffer(out.data(), bytes);
  out.truncate(end - out.constData());
  return out;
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
    DecodeUtf8(bytes.sliced(3), /*stopAtError=*/false, &text);
  } else if (StartsWith(bytes, "\xFF\xFE", 2)) {
    used = TextEncoding::kUtf16LE;
    text = DecodeUtf16(QStringDecoder::Utf16LE, bytes.sliced(2));
  } else if (StartsWith(bytes, "\xFE\xFF", 2)) {
    used = TextEncoding::kUtf16BE;
    text = DecodeUtf16(QStringDecoder::Utf16BE, bytes.sliced(2));
  } else if (DecodeUtf8(bytes, /*stopAtError=*/true, &text)) {
    used = TextEncoding::kUtf8;
  } else {
    used = TextEncoding::kWindows1252;
    text = DecodeWindows1252(bytes);
  }
  if (encoding != nullptr) *encoding = used;
  return text;
}

}  // namespace tq
