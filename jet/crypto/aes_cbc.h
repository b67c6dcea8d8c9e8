// Copyright 2026 Harrowfen. All rights reserved.
//
// AES in CBC mode without padding, over OpenSSL's EVP interface. One object holds one
// key (128, 192 or 256 bits) and works on whole 16-byte blocks, in place.

#ifndef TABLOQUILL_JET_CRYPTO_AES_CBC_H_
#define TABLOQUILL_JET_CRYPTO_AES_CBC_H_

#include <cstddef>
#include <cstdint>

#include "jet/status.h"

struct evp_cipher_ctx_st;

namespace jet::crypto {

inline constexpr size_t kAesBlockSize = 16;

class AesCbc {
 public:
  AesCbc() = default;
  ~AesCbc();
  AesCbc(const AesCbc&) = delete;
  AesCbc& operator=(const AesCbc&) = delete;

  // `key_len` is 16, 24 or 32 bytes. OpenSSL keeps its own copy of the key schedule.
  Status SetKey(const uint8_t* key, size_t key_len);

  // `n` must be a multiple of 16; `iv` is 16 bytes.
  Status Decrypt(const uint8_t* iv, uint8_t* data, size_t n);
  Status Encrypt(const uint8_t* iv, uint8_t* data, size_t n);

 private:
  Status Run(evp_cipher_ctx_st* ctx, const uint8_t* iv, uint8_t* data, size_t n);

  evp_cipher_ctx_st* dec_ = nullptr;
  evp_cipher_ctx_st* enc_ = nullptr;
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_AES_CBC_H_
