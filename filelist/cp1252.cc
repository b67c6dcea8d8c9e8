// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/cp1252.h"

namespace tq::cp1252 {

namespace {

// Codes 0x80 to 0x9F; the rest of the page equals Latin-1. Unassigned codes keep their
// C1 control character.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr int kUnrepresentable = 63;

}  // namespace

int Encode(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == u) return 0x80 + i;
  }
  return kUnrepresentable;
}

QChar Decode(int code) {
  code &= 0xFF;
  if (code >= 0x80 && code < 0xA0) return QChar(kHigh[code - 0x80]);
  return QChar(static_cast<char16_t>(code));
}

}  // namespace tq::cp1252
