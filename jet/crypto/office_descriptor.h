// Copyright 2026 Harrowfen. All rights reserved.
//
// The encryption descriptor an encrypted .accdb keeps on page 0 (2-byte length at 0x299,
// descriptor at 0x29B): which scheme it names, and the binary form (version x.2) shared
// by RC4 CryptoAPI and the AES "standard" schemes.

#ifndef TABLOQUILL_JET_CRYPTO_OFFICE_DESCRIPTOR_H_
#define TABLOQUILL_JET_CRYPTO_OFFICE_DESCRIPTOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"

namespace jet::crypto {

enum class AceScheme {
  kRc4CryptoApi,     // x.2 with RC4: Access 2007, "legacy encryption" later
  kStandardAes,      // x.2 with AES and the AES flag: ECB, 50,000 spins
  kNonStandardAes,   // x.2 with AES but no AES flag: ECB, no spins
  kAgile,            // 4.4: XML descriptor, Access 2010 and later
  kExtensible,       // 3.3 / 4.3: a third-party provider
  kOfficeBinaryRc4,  // 1.1: the Office 97-2003 document scheme
};

std::string_view AceSchemeName(AceScheme scheme);

// Locates the descriptor on page 0 (as stored; the region is outside the header mask).
// Sets `*len` to 0 when the page holds none.
Status FindAceDescriptor(const uint8_t* page0, size_t page_len, const uint8_t** blob, size_t* len);

// Names the scheme from the version numbers and, for x.2, the algorithm and flags.
// Unknown versions give NotSupported naming them.
Status IdentifyAceScheme(const uint8_t* blob, size_t len, AceScheme* out);

// Algorithm identifiers of the binary form.
inline constexpr uint32_t kAlgRc4 = 0x6801;
inline constexpr uint32_t kAlgAes128 = 0x660E;
inline constexpr uint32_t kAlgAes192 = 0x660F;
inline constexpr uint32_t kAlgAes256 = 0x6610;
inline constexpr uint32_t kAlgSha1 = 0x8004;
inline constexpr uint32_t kFlagCryptoApi = 0x04;
inline constexpr uint32_t kFlagAes = 0x20;

// The binary (x.2) descriptor: encryption header and password verifier.
struct BinaryDescriptor {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t flags = 0;
  uint32_t alg_id = 0;
  uint32_t hash_alg_id = 0;  // 0 means SHA-1
  uint32_t key_bits = 0;     // 0 means 40
  uint32_t provider_type = 0;
  std::u16string provider;  // the CryptoAPI provider's name
  std::vector<uint8_t> salt;
  std::vector<uint8_t> encrypted_verifier;       // 16 bytes
  uint32_t verifier_hash_size = 0;               // 20 for SHA-1
  std::vector<uint8_t> encrypted_verifier_hash;  // 20 (RC4) or 32 (AES) bytes
};

Status ParseBinaryDescriptor(const uint8_t* blob, size_t len, BinaryDescriptor* out);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_OFFICE_DESCRIPTOR_H_
