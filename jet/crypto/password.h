// Copyright 2026 Harrowfen. All rights reserved.
//
// Passwords as the ciphers consume them: UTF-16LE bytes, held in wiped memory.

#ifndef TABLOQUILL_JET_CRYPTO_PASSWORD_H_
#define TABLOQUILL_JET_CRYPTO_PASSWORD_H_

#include <string_view>

#include "crypto/secret.h"
#include "jet/status.h"

namespace jet::crypto {

// Office hashes at most this many UTF-16 code units of a password.
inline constexpr size_t kMaxPasswordUnits = 255;

// UTF-16LE bytes of `password`, cut to kMaxPasswordUnits code units.
void PasswordBytes(std::u16string_view password, SecretBytes* out);

// The same from UTF-8 text. InvalidArgument when `password` is not valid UTF-8.
Status PasswordBytesFromUtf8(std::string_view password, SecretBytes* out);

// The Permission error (number 3031) for a password that does not open the database;
// the text says whether none was given or the one given is wrong.
Status PasswordRefused(bool password_given);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_PASSWORD_H_
