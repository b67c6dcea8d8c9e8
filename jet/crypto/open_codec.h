// Copyright 2026 Harrowfen. All rights reserved.
//
// Choosing the page codec of a database file from its page 0, and preparing page 0 of a
// new encrypted .accdb.

#ifndef TABLOQUILL_JET_CRYPTO_OPEN_CODEC_H_
#define TABLOQUILL_JET_CRYPTO_OPEN_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "crypto/page_codec.h"
#include "jet/status.h"

namespace jet::crypto {

// Reads page 0 (as stored on disk, at least the whole first page: 2048 bytes for Jet 3,
// 4096 otherwise) and sets `*out` to the codec for the file's other pages:
//   - unencrypted files: an IdentityCodec;
//   - Jet "encoded" .mdb: Jet RC4 (no password involved);
//   - .accdb with RC4 CryptoAPI or Agile encryption: the password's codec.
// A .mdb database password (which protects no pages) is checked too. Errors:
//   Permission (3031) when the password is missing or wrong;
//   NotSupported naming the scheme for encryption this program cannot read (standard or
//   non-standard AES, third-party providers, certificate-only Agile, ...);
//   Corruption when page 0 is not a Jet/ACE header or its descriptor is damaged.
// Passwords are used as UTF-16; the UTF-8 overload converts first. Office hashes at most
// 255 UTF-16 code units of a password.
Status OpenCodec(const uint8_t* page0, size_t len, std::u16string_view password,
                 std::unique_ptr<PageCodec>* out);
Status OpenCodec(const uint8_t* page0, size_t len, std::string_view password_utf8,
                 std::unique_ptr<PageCodec>* out);

// Turns page 0 (as stored) of an unencrypted .accdb into that of an Agile-encrypted one
// protected by `password`: a fresh random database key at 0x3E and a new descriptor
// (AES-256, SHA-512, 100,000 spins) at 0x299. `*out` is the codec for the file's pages;
// the caller must then Encode every page from 1 on. InvalidArgument for .mdb files,
// files already encrypted, and an empty password.
Status SetUpAgileEncryption(uint8_t* page0, size_t len, std::u16string_view password,
                            std::unique_ptr<PageCodec>* out);

// Encrypts a whole new, unencrypted .accdb held in memory (`file`, whole pages) with
// `password` (UTF-8): page 0 gets the key and descriptor, every other page its cipher.
Status EncryptNewFile(std::string_view password_utf8, std::string* file);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_OPEN_CODEC_H_
