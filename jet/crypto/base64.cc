// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/base64.h"

namespace jet::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const uint8_t* data, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t k = 0; k < n; k += 3) {
    const size_t left = n - k;
    const uint32_t v = (static_cast<uint32_t>(data[k]) << 16) |
                       (left > 1 ? static_cast<uint32_t>(data[k + 1]) << 8 : 0) |
                       (left > 2 ? data[k + 2] : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(left > 1 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(left > 2 ? kAlphabet[v & 63] : '=');
  }
  return out;
}

bool Base64Decode(std::string_view text, std::vector<uint8_t>* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  out->reserve(text.size() / 4 * 3);
  for (size_t k = 0; k < text.size(); k += 4) {
    const bool last = k + 4 == text.size();
    const int pad = last ? (text[k + 3] == '=') + (text[k + 2] == '=') : 0;
    if (pad == 1 && text[k + 2] == '=') return false;  // "x=y=" style
    uint32_t v = 0;
    for (int i = 0; i < 4 - pad; ++i) {
      const int d = Value(text[k + i]);
      if (d < 0) return false;
      v |= static_cast<uint32_t>(d) << (18 - 6 * i);
    }
    out->push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out->push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out->push_back(static_cast<uint8_t>(v));
    // Bits that fall in the padding must be zero for a canonical encoding.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return false;
  }
  return true;
}

}  // namespace jet::crypto
