// Copyright 2026 Harrowfen. All rights reserved.
//
// Agile encryption of .accdb pages (Access 2010 and later). A password-derived key
// unlocks a random secret key; each page is AES-CBC-encrypted whole with that secret
// key and an IV derived from the page's block bytes.

#ifndef TABLOQUILL_JET_CRYPTO_AGILE_H_
#define TABLOQUILL_JET_CRYPTO_AGILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/aes_cbc.h"
#include "crypto/agile_descriptor.h"
#include "crypto/digest.h"
#include "crypto/page_codec.h"
#include "crypto/secret.h"

namespace jet::crypto {

// Block keys that select what a derived key is for.
inline constexpr uint8_t kAgileVerifierInputBlock[8] = {0xFE, 0xA7, 0xD2, 0x76,
                                                        0x3B, 0x4B, 0x9E, 0x79};
inline constexpr uint8_t kAgileVerifierValueBlock[8] = {0xD7, 0xAA, 0x0F, 0x6D,
                                                        0x30, 0x61, 0x34, 0x4E};
inline constexpr uint8_t kAgileKeyValueBlock[8] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

// H0 = hash(salt || password), then `spin_count` rounds of H = hash(LE32(i) || H).
Status AgileSpunHash(HashAlgorithm alg, const std::vector<uint8_t>& salt,
                     const SecretBytes& password, uint32_t spin_count, SecretBytes* out);

// hash(spun || block_key), cut or padded with 0x36 to `key_bytes`.
Status AgileDerivedKey(HashAlgorithm alg, const SecretBytes& spun, const uint8_t block_key[8],
                       size_t key_bytes, SecretBytes* out);

// The IV of a page: hash(key-data salt || block bytes), cut or padded with 0x36 to
// `block_size` bytes.
Status AgilePageIv(HashAlgorithm alg, const std::vector<uint8_t>& salt, const uint8_t block[4],
                   size_t block_size, uint8_t* iv);
// The same with a digest of the keyData hash the caller keeps for many pages.
Status AgilePageIv(Digest* digest, const std::vector<uint8_t>& salt, const uint8_t block[4],
                   size_t block_size, uint8_t* iv);

class AgileCodec final : public PageCodec {
 public:
  // Checks `password` (UTF-16LE) against the descriptor's verifier and unlocks the secret
  // key. Permission when the password does not match.
  static Status Open(const AgileDescriptor& d, uint32_t database_key, const SecretBytes& password,
                     std::unique_ptr<PageCodec>* out);

  // Makes a new descriptor for `password` with AES-256, SHA-512 and 100,000 spins, fresh
  // random salts and a fresh random secret key, plus the codec that encrypts pages for it.
  static Status Create(const SecretBytes& password, uint32_t database_key, AgileDescriptor* d,
                       std::unique_ptr<PageCodec>* out);

  std::string_view Name() const override { return name_; }

 protected:
  Status DecodeInPlace(uint32_t page_no, char* page, size_t size) override;
  Status EncodeInPlace(uint32_t page_no, char* page, size_t size) override;

 private:
  AgileCodec(const AgileCipherParams& key_data, uint32_t database_key);
  Status Init(const SecretBytes& secret_key);
  Status Iv(uint32_t page_no, size_t size, uint8_t* iv);

  AgileCipherParams key_data_;
  uint32_t database_key_;
  AesCbc aes_;
  Digest iv_digest_;  // reused for every page's IV
  struct IvSlot {
    uint32_t page = 0;  // 0: empty
    uint8_t iv[kAesBlockSize];
  };
  static constexpr size_t kIvSlots = 256;
  IvSlot ivs_[kIvSlots];
  std::string name_;
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_AGILE_H_
