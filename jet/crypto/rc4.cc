// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/rc4.h"

#include <utility>

#include "crypto/secret.h"

namespace jet::crypto {

Rc4::Rc4(const uint8_t* key, size_t key_len) {
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
  uint8_t j = 0;
  for (size_t k = 0; k < 256; ++k) {
    // key_len must be non-zero for the modulo. Shorter keys repeat, so a 4-byte key is used 64
    // times over.
    j = static_cast<uint8_t>(j + s_[k] + key[k % key_len]);
    std::swap(s_[k], s_[j]);
  }
}

Rc4::~Rc4() {
  Wipe(s_, sizeof(s_));
  i_ = j_ = 0;
}

void Rc4::Apply(uint8_t* data, size_t n) {
  uint8_t i = i_;
  uint8_t j = j_;
  for (size_t k = 0; k < n; ++k) {
    i = static_cast<uint8_t>(i + 1);
    const uint8_t si = s_[i];
    j = static_cast<uint8_t>(j + si);
    const uint8_t sj = s_[j];
    s_[i] = sj;
    s_[j] = si;
    data[k] ^= s_[static_cast<uint8_t>(si + sj)];
  }
  // Saving i and j makes a later Apply continue the keystream rather than restart it.
  i_ = i;
  j_ = j;
}

void Rc4Apply(const uint8_t* key, size_t key_len, uint8_t* data, size_t n) {
  // A fresh state on each call, so the same key and data always give the same result.
  Rc4 rc4(key, key_len);
  rc4.Apply(data, n);
}

}  // namespace jet::crypto
