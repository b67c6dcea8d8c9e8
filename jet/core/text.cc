// Copyright 2026 Harrowfen. All rights reserved.

#include "core/text.h"

#include "core/coding.h"

namespace jet {

namespace {

// Windows-1252 0x80..0x9F; the holes map to the C1 control of the same value.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Picks the sequence length from the value's range; e.g. U+00E9 is below 0x800, so it becomes the
// two bytes C3 A9 (0xC0|0x03, then 0x80|0x29).
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16Le(const char* p, size_t n, std::string* out) {
  size_t units = n / 2;
  for (size_t k = 0; k < units; ++k) {
    uint32_t u = Get16(p + 2 * k);
    if (u < 0x80) {
      out->push_back(static_cast<char>(u));
      continue;
    }
    // A high surrogate joins the next unit only when that unit is a low surrogate; e.g. D83D then
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and k skips the second unit.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      uint32_t lo = Get16(p + 2 * (k + 1));
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00), out);
        ++k;
        continue;
      }
    }
    // Any surrogate still here is unpaired: a low one alone, or a high one not followed by a low
    // one or at the end. It is written as U+FFFD.
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(u, out);
  }
}

void DecodeJet4Text(const char* p, size_t n, std::string* out) {
  out->clear();
  if (n >= 2 && Get8(p) == 0xFF && Get8(p + 1) == 0xFE) {
    // Compressed: one byte per character until a 00 byte switches to UTF-16LE runs,
    // and the next 00 switches back.
    size_t k = 2;
    // Byte k starts at 2 to skip the FF FE marker, and the text starts in one-byte mode.
    bool compressed = true;
    while (k < n) {
      if (Get8(p + k) == 0) {
        compressed = !compressed;
        ++k;
        continue;
      }
      if (compressed) {
        uint8_t c = Get8(p + k);
        // In one-byte mode each byte is itself the code point, U+0000..U+00FF, so 0xE9 becomes é.
        if (c < 0x80)
          out->push_back(static_cast<char>(c));
        else
          AppendUtf8(c, out);
        ++k;
      } else {
        // A run of UTF-16 units, ended by a unit whose low byte is zero (the toggle).
        size_t start = k;
        while (k + 1 < n && Get8(p + k) != 0) k += 2;
        AppendUtf16Le(p + start, k - start, out);
        // Stops when the run ended on a single leftover byte with no partner; AppendUtf16Le
        // dropped that byte.
        if (k + 1 >= n && k < n && Get8(p + k) != 0) break;  // dangling odd byte
      }
    }
    return;
  }
  // Without the marker the whole value is plain UTF-16LE; every unit yields at least one UTF-8
  // byte, so n/2 bytes is a lower bound.
  out->reserve(n / 2);
  AppendUtf16Le(p, n, out);
}

void DecodeCodePageText(const char* p, size_t n, uint16_t code_page, std::string* out) {
  out->clear();
  out->reserve(n);
  for (size_t k = 0; k < n; ++k) {
    uint8_t c = Get8(p + k);
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0xA0 && code_page != 28591) {
      AppendUtf8(kCp1252High[c - 0x80], out);
    } else {
      AppendUtf8(c, out);
    }
  }
}

}  // namespace jet
