// Copyright 2026 Harrowfen. All rights reserved.

#include "core/rc4.h"

#include <utility>

namespace jet {

// Standard RC4 key schedule: starts from the identity permutation, then swaps each slot k with
// slot j, where j accumulates the state byte and the key byte, cycling through the key.
Rc4::Rc4(const uint8_t* key, size_t key_len) {
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
  uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    j = static_cast<uint8_t>(j + s_[k] + key[k % key_len]);
    std::swap(s_[k], s_[j]);
  }
}

// i_ and j_ persist across calls, so consecutive calls continue one keystream. Because it is a
// plain XOR, the same call both masks and unmasks.
void Rc4::Apply(char* data, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    data[k] = static_cast<char>(static_cast<uint8_t>(data[k]) ^
                                s_[static_cast<uint8_t>(s_[i_] + s_[j_])]);
  }
}

}  // namespace jet
