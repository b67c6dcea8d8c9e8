// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/rc4_cryptoapi.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

#include "crypto/digest.h"
#include "crypto/jet_rc4_codec.h"
#include "crypto/password.h"
#include "crypto/rc4.h"

namespace jet::crypto {
namespace {

// SHA-1 digests are 20 bytes; this fixes the size of H0 and the upper bound on any derived key.
constexpr size_t kSha1Size = 20;
constexpr size_t kRc4KeyMinLength = 16;  // short keys are zero-padded to this

}  // namespace

// Sizes *h0 to 20 bytes first so Final can write the digest straight into it. The salt is hashed
// before the password.
Status Rc4CryptoApiBaseHash(const std::vector<uint8_t>& salt, const SecretBytes& password,
                            SecretBytes* h0) {
  Digest sha1(HashAlgorithm::kSha1);
  h0->assign(kSha1Size, 0);
  JET_RETURN_IF_ERROR(sha1.Init());
  JET_RETURN_IF_ERROR(sha1.Update(salt.data(), salt.size()));
  JET_RETURN_IF_ERROR(sha1.Update(password.data(), password.size()));
  return sha1.Final(h0->data());
}

// Only the first key_bits/8 digest bytes are key. With 40 bits n is 5, so the key is those 5 bytes
// followed by 11 zeros. Open limits key_bits to 40..128, so n never exceeds 16.
Status Rc4CryptoApiKey(const SecretBytes& h0, const uint8_t block[4], uint32_t key_bits,
                       SecretBytes* key) {
  Digest sha1(HashAlgorithm::kSha1);
  SecretArray<kSha1Size> hash;
  JET_RETURN_IF_ERROR(sha1.Init());
  JET_RETURN_IF_ERROR(sha1.Update(h0.data(), h0.size()));
  JET_RETURN_IF_ERROR(sha1.Update(block, 4));
  JET_RETURN_IF_ERROR(sha1.Final(hash.data));
  const size_t n = key_bits / 8;
  key->assign(n < kRc4KeyMinLength ? kRc4KeyMinLength : n, 0);
  std::copy(hash.data, hash.data + n, key->begin());
  return Status::OK();
}

Rc4CryptoApiCodec::Rc4CryptoApiCodec(SecretBytes h0, uint32_t key_bits, uint32_t database_key)
    : h0_(std::move(h0)),
      key_bits_(key_bits),
      database_key_(database_key),
      name_("RC4 CryptoAPI " + std::to_string(key_bits) + "-bit") {}

Status Rc4CryptoApiCodec::Open(const BinaryDescriptor& d, uint32_t database_key,
                               const SecretBytes& password, std::unique_ptr<PageCodec>* out) {
  // A descriptor that leaves the key size at 0 is read as 40-bit.
  const uint32_t key_bits = d.key_bits == 0 ? 40 : d.key_bits;
  // Everything is checked before any hashing: a whole-byte key of 40..128 bits, SHA-1 or no hash
  // id, a 16-byte verifier and a 20-byte verifier hash.
  if (d.alg_id != kAlgRc4 || key_bits < 40 || key_bits > 128 || key_bits % 8 != 0 ||
      (d.hash_alg_id != 0 && d.hash_alg_id != kAlgSha1) || d.verifier_hash_size != kSha1Size ||
      d.encrypted_verifier.size() != 16 || d.encrypted_verifier_hash.size() != kSha1Size) {
    return Status::NotSupported(
        "The database uses an RC4 CryptoAPI variant this program cannot "
        "read (key of " +
        std::to_string(key_bits) + " bits).");
  }
  SecretBytes h0, key;
  JET_RETURN_IF_ERROR(Rc4CryptoApiBaseHash(d.salt, password, &h0));
  const uint8_t block0[4] = {0, 0, 0, 0};
  // The verifier is checked with the key for block number zero, four zero bytes, not with any
  // page's key.
  JET_RETURN_IF_ERROR(Rc4CryptoApiKey(h0, block0, key_bits, &key));

  // The verifier and its hash are one RC4 stream.
  SecretArray<16 + kSha1Size> plain;
  std::copy(d.encrypted_verifier.begin(), d.encrypted_verifier.end(), plain.data);
  std::copy(d.encrypted_verifier_hash.begin(), d.encrypted_verifier_hash.end(), plain.data + 16);
  // One call keeps the keystream continuous, so the hash is decrypted with keystream bytes 16..35;
  // a second fresh stream would restart at byte 0.
  Rc4Apply(key.data(), key.size(), plain.data, plain.size());
  SecretArray<kSha1Size> hash;
  Digest sha1(HashAlgorithm::kSha1);
  JET_RETURN_IF_ERROR(sha1.Init());
  JET_RETURN_IF_ERROR(sha1.Update(plain.data, 16));
  JET_RETURN_IF_ERROR(sha1.Final(hash.data));
  // CRYPTO_memcmp takes the same time wherever the bytes differ. On a mismatch no codec is made.
  if (CRYPTO_memcmp(hash.data, plain.data + 16, kSha1Size) != 0) {
    return PasswordRefused(!password.empty());
  }
  // Only H0 is kept; each page's key is derived from it on demand.
  out->reset(new Rc4CryptoApiCodec(std::move(h0), key_bits, database_key));
  return Status::OK();
}

Status Rc4CryptoApiCodec::DecodeInPlace(uint32_t page_no, char* page, size_t size) {
  uint8_t block[4];
  // Each call derives a key from this page's block bytes and starts a new keystream, so pages
  // decode independently and in any order, at the cost of one SHA-1 per page.
  PageBlockBytes(database_key_, page_no, block);
  SecretBytes key;
  JET_RETURN_IF_ERROR(Rc4CryptoApiKey(h0_, block, key_bits_, &key));
  Rc4Apply(key.data(), key.size(), AsBytes(page), size);
  return Status::OK();
}

}  // namespace jet::crypto
