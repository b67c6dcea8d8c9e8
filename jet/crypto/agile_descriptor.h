// Copyright 2026 Harrowfen. All rights reserved.
//
// The Agile encryption descriptor (version 4.4): 8 bytes of version and reserved flags,
// then an XML document naming the ciphers, salts and the password-encrypted key.

#ifndef TABLOQUILL_JET_CRYPTO_AGILE_DESCRIPTOR_H_
#define TABLOQUILL_JET_CRYPTO_AGILE_DESCRIPTOR_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/digest.h"
#include "jet/status.h"

namespace jet::crypto {

// Cipher settings shared by <keyData> and <p:encryptedKey>.
struct AgileCipherParams {
  uint32_t salt_size = 0;
  uint32_t block_size = 0;
  uint32_t key_bits = 0;
  uint32_t hash_size = 0;
  HashAlgorithm hash = HashAlgorithm::kSha1;
  std::vector<uint8_t> salt;
};

struct AgileDescriptor {
  AgileCipherParams key_data;   // the pages: secret key, per-page IV salt
  AgileCipherParams encryptor;  // the password key encryptor
  uint32_t spin_count = 0;
  std::vector<uint8_t> encrypted_verifier_hash_input;
  std::vector<uint8_t> encrypted_verifier_hash_value;
  std::vector<uint8_t> encrypted_key_value;
};

// Parses and checks the whole descriptor (from its version numbers on). Ciphers other than
// AES-CBC, hashes other than SHA-1/256/384/512 and certificate-only encryptors are
// NotSupported; anything malformed is Corruption.
Status ParseAgileDescriptor(const uint8_t* blob, size_t len, AgileDescriptor* out);

// The descriptor bytes for `d`, laid out as Access writes them.
std::vector<uint8_t> SerializeAgileDescriptor(const AgileDescriptor& d);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_AGILE_DESCRIPTOR_H_
