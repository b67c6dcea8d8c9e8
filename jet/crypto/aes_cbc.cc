// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/aes_cbc.h"

#include <openssl/evp.h>

#include <climits>

namespace jet::crypto {
namespace {

// Picks the AES variant from the key length alone; any other length gives nullptr.
const EVP_CIPHER* CipherFor(size_t key_len) {
  switch (key_len) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

Status CipherFailed() { return Status::NotSupported("The cryptographic library refused AES."); }

}  // namespace

// EVP_CIPHER_CTX_free cleanses the key schedule.
AesCbc::~AesCbc() {
  // Freeing a null context does nothing, so an object that never got a key can still be destroyed.
  EVP_CIPHER_CTX_free(dec_);
  EVP_CIPHER_CTX_free(enc_);
}

Status AesCbc::SetKey(const uint8_t* key, size_t key_len) {
  const EVP_CIPHER* cipher = CipherFor(key_len);
  if (cipher == nullptr) {
    return Status::InvalidArgument("An AES key must be 128, 192 or 256 bits long.");
  }
  // Rekeying frees both old contexts first, so SetKey may be called again on the same object.
  EVP_CIPHER_CTX_free(dec_);
  EVP_CIPHER_CTX_free(enc_);
  dec_ = EVP_CIPHER_CTX_new();
  enc_ = EVP_CIPHER_CTX_new();
  // Padding is turned off in both directions so that output length equals input length and Run can
  // work in place.
  if (dec_ == nullptr || enc_ == nullptr ||
      EVP_CipherInit_ex(dec_, cipher, nullptr, key, nullptr, 0) != 1 ||
      EVP_CipherInit_ex(enc_, cipher, nullptr, key, nullptr, 1) != 1 ||
      EVP_CIPHER_CTX_set_padding(dec_, 0) != 1 || EVP_CIPHER_CTX_set_padding(enc_, 0) != 1) {
    return CipherFailed();
  }
  return Status::OK();
}

Status AesCbc::Decrypt(const uint8_t* iv, uint8_t* data, size_t n) {
  return Run(dec_, iv, data, n);
}

Status AesCbc::Encrypt(const uint8_t* iv, uint8_t* data, size_t n) {
  return Run(enc_, iv, data, n);
}

Status AesCbc::Run(evp_cipher_ctx_st* ctx, const uint8_t* iv, uint8_t* data, size_t n) {
  if (ctx == nullptr) return Status::InvalidArgument("No AES key has been set.");
  // EVP takes an int length, hence the INT_MAX limit. With padding off, a partial block cannot be
  // processed.
  if (n % kAesBlockSize != 0 || n > static_cast<size_t>(INT_MAX)) {
    return Status::InvalidArgument("AES-CBC works on whole 16-byte blocks.");
  }
  // A null key keeps the key schedule and only restarts the chain with the new IV.
  int out_len = 0;
  // With padding off and whole blocks, EVP_CipherUpdate emits every byte at once, so no final call
  // is needed and out_len must equal n.
  if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, -1) != 1 ||
      EVP_CipherUpdate(ctx, data, &out_len, data, static_cast<int>(n)) != 1 ||
      static_cast<size_t>(out_len) != n) {
    return CipherFailed();
  }
  return Status::OK();
}

}  // namespace jet::crypto
