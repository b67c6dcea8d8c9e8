// Copyright 2026 Harrowfen. All rights reserved.

#include "write/text_encode.h"

#include <cstdint>
#include <cstring>

#include "core/coding.h"

namespace jet::write {

namespace {

// Length of the compressed form, or 0 when the value cannot be compressed safely: a
// U+0000 character, or a two-byte character whose low byte is 00 (a reader would
// take it for the mode switch).
size_t CompressedSize(std::string_view utf16) {
  size_t units = utf16.size() / 2;
  size_t size = 2;
  bool narrow = true;
  for (size_t k = 0; k < units; ++k) {
    uint32_t u = Get16(utf16.data() + 2 * k);
    if (u == 0) return 0;
    bool fits = u <= 0xFF;
    if (!fits && (u & 0xFF) == 0) return 0;
    if (fits != narrow) {
      ++size;  // the switch byte
      narrow = fits;
    }
    size += narrow ? 1 : 2;
  }
  return size;
}

}  // namespace

size_t AppendUtf16FromUtf8(std::string_view s, std::string* out) {
  // At most two bytes out per byte in; written through a pointer, trimmed at the end.
  const size_t base = out->size();
  out->resize(base + 2 * s.size());
  char* o = out->data() + base;
  char* const first = o;
  auto put = [&o](uint32_t u) {
    o[0] = static_cast<char>(u & 0xFF);
    o[1] = static_cast<char>(u >> 8);
    o += 2;
  };
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      put(c);
      ++i;
      continue;
    }
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t k) {
      return i + k < n && (static_cast<uint8_t>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      uint32_t v = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      uint32_t v = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                   (s[i + 3] & 0x3F);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
  out->resize(base + static_cast<size_t>(o - first));
  return static_cast<size_t>(o - first) / 2;
}

// Western text: when every character of `utf8` is U+0001..U+00FF, writes the one
// compressed run that stores it (FF FE, then a byte per character) and returns true.
// Returns false, `out` then undefined, for anything else or when compressing saves nothing.
bool EncodeLatin1Run(std::string_view utf8, std::string* out) {
  const size_t n = utf8.size();
  if (n > 2 * kMaxCompressedChars) return false;  // more characters than a run may hold
  out->resize(2 + n);
  char* o = out->data();
  *o++ = '\xFF';
  *o++ = '\xFE';
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = static_cast<uint8_t>(utf8[i]);
    if (c >= 0x80) {
      // Two-byte forms starting C2 or C3 are U+0080..U+00FF.
      if ((c != 0xC2 && c != 0xC3) || i + 1 == n) return false;
      const uint8_t next = static_cast<uint8_t>(utf8[i + 1]);
      if ((next & 0xC0) != 0x80) return false;
      *o++ = static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
      ++i;
    } else if (c == 0) {
      return false;
    } else {
      *o++ = static_cast<char>(c);
    }
  }
  const size_t chars = static_cast<size_t>(o - out->data()) - 2;
  // Compressed takes 2 + chars bytes against 2 * chars plain.
  if (chars <= 2 || chars > kMaxCompressedChars) return false;
  out->resize(2 + chars);
  return true;
}

void EncodeStoredTextUtf8(std::string_view utf8, bool compressible, std::string* out,
                          std::string* scratch) {
  if (compressible && EncodeLatin1Run(utf8, out)) return;
  scratch->clear();
  AppendUtf16FromUtf8(utf8, scratch);
  EncodeStoredText(*scratch, compressible, out);
}

void EncodeStoredText(std::string_view utf16, bool compressible, std::string* out) {
  out->clear();
  const size_t units = utf16.size() / 2;
  const bool bom_first = units > 0 && Get16(utf16.data()) == 0xFEFF;
  size_t packed = 0;
  if ((compressible || bom_first) && units <= kMaxCompressedChars) packed = CompressedSize(utf16);
  // A plain value must not start with FF FE: readers would take it for compressed
  // text. Such a value is always written compressed (it then starts FF FE 00).
  if (packed != 0 && (packed < utf16.size() || bom_first)) {
    out->resize(packed);
    char* o = out->data();
    *o++ = '\xFF';
    *o++ = '\xFE';
    bool narrow = true;
    for (size_t k = 0; k < units; ++k) {
      uint32_t u = Get16(utf16.data() + 2 * k);
      bool fits = u <= 0xFF;
      if (fits != narrow) {
        *o++ = '\0';
        narrow = fits;
      }
      *o++ = static_cast<char>(u & 0xFF);
      if (!narrow) *o++ = static_cast<char>(u >> 8);
    }
    return;
  }
  if (bom_first) {
    // Cannot be compressed and must not be stored plainly: drop the byte-order mark,
    // which carries no text.
    out->assign(utf16.substr(2));
    return;
  }
  out->assign(utf16);
}

}  // namespace jet::write
