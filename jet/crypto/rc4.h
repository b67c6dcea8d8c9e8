// Copyright 2026 Harrowfen. All rights reserved.
//
// RC4 stream cipher. Jet uses it for the header mask and for "encoded" pages, and
// Office CryptoAPI encryption uses it for whole pages. OpenSSL 3 keeps RC4 in its legacy
// provider, which is not always present, so the cipher is implemented here.

#ifndef TABLOQUILL_JET_CRYPTO_RC4_H_
#define TABLOQUILL_JET_CRYPTO_RC4_H_

#include <cstddef>
#include <cstdint>

namespace jet::crypto {

class Rc4 {
 public:
  // `key_len` must be 1..256 bytes.
  Rc4(const uint8_t* key, size_t key_len);
  ~Rc4();

  Rc4(const Rc4&) = delete;
  Rc4& operator=(const Rc4&) = delete;

  // XORs the next `n` keystream bytes into `data` (encrypts and decrypts alike).
  void Apply(uint8_t* data, size_t n);

 private:
  uint8_t s_[256];
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

// One-shot RC4 of `data` with a fresh keystream from `key`.
void Rc4Apply(const uint8_t* key, size_t key_len, uint8_t* data, size_t n);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_RC4_H_
