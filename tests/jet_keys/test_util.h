// Copyright 2026 Harrowfen. All rights reserved.
//
// Small helpers shared by the keys tests.

#ifndef TABLOQUILL_TESTS_JET_KEYS_TEST_UTIL_H_
#define TABLOQUILL_TESTS_JET_KEYS_TEST_UTIL_H_

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jet::keys::testing {

// "7F 0E 02" -> bytes; spaces are optional.
inline std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> out;
  int nibble = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else {
      continue;
    }
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The shared folder (corpus/, format/) or an empty path when it is not there.
inline std::filesystem::path SharedDir() {
  const char* env = std::getenv("TQ_SHARED_DIR");
  std::filesystem::path dir = env && *env ? env : "../shared";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return dir;
}

}  // namespace jet::keys::testing

#endif  // TABLOQUILL_TESTS_JET_KEYS_TEST_UTIL_H_
