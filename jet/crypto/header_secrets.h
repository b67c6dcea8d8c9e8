// Copyright 2026 Harrowfen. All rights reserved.
//
// The secrets kept on page 0 of a Jet/ACE file: the fixed mask over part of the page,
// the database password of .mdb files, and the database key of encrypted files.
// Every function here takes page 0 exactly as it is stored on disk unless it says
// otherwise.

#ifndef TABLOQUILL_JET_CRYPTO_HEADER_SECRETS_H_
#define TABLOQUILL_JET_CRYPTO_HEADER_SECRETS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "jet/status.h"

namespace jet::crypto {

// Page 0 layout facts needed by the cipher layer.
inline constexpr size_t kEngineNameOffset = 0x04;
inline constexpr size_t kVersionOffset = 0x14;
inline constexpr size_t kHeaderMaskOffset = 0x18;
inline constexpr size_t kJet3HeaderMaskLength = 126;
inline constexpr size_t kHeaderMaskLength = 128;  // Jet 4 and every ACE version
inline constexpr size_t kDatabaseKeyOffset = 0x3E;
inline constexpr size_t kPasswordOffset = 0x42;
inline constexpr size_t kJet3PasswordLength = 20;
inline constexpr size_t kJet4PasswordLength = 40;
inline constexpr size_t kCreationDateOffset = 0x72;
inline constexpr size_t kDescriptorLengthOffset = 0x299;  // ACE only
inline constexpr size_t kDescriptorOffset = 0x29B;
inline constexpr size_t kDescriptorLimit = 0xE00;  // the per-user area starts here
inline constexpr size_t kMinHeaderLength = 0x98;   // end of the masked region

inline constexpr uint8_t kVersionJet3 = 0;
inline constexpr uint8_t kVersionJet4 = 1;  // 2 and above are ACE (.accdb)

// The 4-byte RC4 key whose keystream masks the header region.
inline constexpr uint8_t kHeaderMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};

// XORs the fixed keystream over the masked region (126 bytes for Jet 3, else 128),
// choosing the length from the version byte, which lies outside the region. The
// operation is its own inverse: it unmasks a page read from disk and masks a page
// about to be written.
Status ApplyHeaderMask(uint8_t* page0, size_t len);

// The first `n` (at most 128) bytes of the mask keystream.
void HeaderMaskKeystream(uint8_t* out, size_t n);

struct HeaderSecrets {
  HeaderSecrets() = default;
  HeaderSecrets(const HeaderSecrets&) = delete;
  HeaderSecrets& operator=(const HeaderSecrets&) = delete;
  ~HeaderSecrets();

  uint8_t version = 0;        // byte 0x14: 0 Jet 3, 1 Jet 4, 2+ ACE
  size_t page_size = 0;       // 2048 for Jet 3, else 4096
  uint32_t database_key = 0;  // 0x3E, little-endian; 0 when pages are not encrypted
  // The .mdb database password, empty when none is set. Always empty for ACE files,
  // whose password field holds no password (their password protects the pages).
  std::u16string password;
};

// Checks that `page0` is a Jet/ACE header page and reads its secrets. `len` must cover
// the masked region (kMinHeaderLength); normally it is the whole page.
Status ReadHeaderSecrets(const uint8_t* page0, size_t len, HeaderSecrets* out);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_HEADER_SECRETS_H_
