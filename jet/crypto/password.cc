// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/password.h"

#include <cstdint>

namespace jet::crypto {
namespace {

void AppendUnit(char16_t c, SecretBytes* out) {
  // Low byte first: 'A', U+0041, becomes the bytes 41 00.
  out->push_back(static_cast<uint8_t>(c));
  out->push_back(static_cast<uint8_t>(c >> 8));
}

}  // namespace

void PasswordBytes(std::u16string_view password, SecretBytes* out) {
  out->clear();
  const size_t units = password.size() < kMaxPasswordUnits ? password.size() : kMaxPasswordUnits;
  out->reserve(units * 2);
  for (size_t k = 0; k < units; ++k) AppendUnit(password[k], out);
}

Status PasswordBytesFromUtf8(std::string_view password, SecretBytes* out) {
  out->clear();
  out->reserve(kMaxPasswordUnits * 2);
  const Status bad = Status::InvalidArgument("The password is not valid UTF-8 text.");
  size_t units = 0;
  for (size_t k = 0; k < password.size();) {
    const uint8_t b = static_cast<uint8_t>(password[k]);
    uint32_t cp;
    size_t extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if (b >= 0xC2 && b < 0xE0) {
      cp = b & 0x1F;
      extra = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
      cp = b & 0x0F;
      extra = 2;
    } else if (b >= 0xF0 && b < 0xF5) {
      cp = b & 0x07;
      extra = 3;
    } else {
      // `out` is cleared on every failure, so no part of the password is left in it.
      out->clear();
      return bad;
    }
    // Fewer than `extra` bytes remain after the lead, so the sequence is cut off.
    if (password.size() - k <= extra) {
      out->clear();
      return bad;
    }
    for (size_t i = 1; i <= extra; ++i) {
      const uint8_t c = static_cast<uint8_t>(password[k + i]);
      if ((c & 0xC0) != 0x80) {
        out->clear();
        return bad;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      out->clear();
      return bad;
    }
    k += extra + 1;
    // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
    if (cp >= 0x10000) {
      // At the 255-unit limit the conversion stops and the rest of the text is not checked. A pair
      // is never split, so the result may end at 254 units.
      if (units + 2 > kMaxPasswordUnits) break;
      cp -= 0x10000;
      AppendUnit(static_cast<char16_t>(0xD800 + (cp >> 10)), out);
      AppendUnit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), out);
      units += 2;
    } else {
      if (units + 1 > kMaxPasswordUnits) break;
      AppendUnit(static_cast<char16_t>(cp), out);
      units += 1;
    }
  }
  return Status::OK();
}

Status PasswordRefused(bool password_given) {
  // Both texts carry the Permission status; only the message changes with password_given.
  return password_given ? Status::Permission("The password given does not open this database.")
                        : Status::Permission(
                              "This database is protected by a password; give it to open the "
                              "database.");
}

}  // namespace jet::crypto
