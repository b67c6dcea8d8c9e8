// Copyright 2026 Harrowfen. All rights reserved.
//
// RC4 keystream, used for the header mask (and Jet's page encoding, later).

#ifndef TABLOQUILL_JET_CORE_RC4_H_
#define TABLOQUILL_JET_CORE_RC4_H_

#include <cstddef>
#include <cstdint>

namespace jet {

class Rc4 {
 public:
  Rc4(const uint8_t* key, size_t key_len);
  // XORs n bytes of data with the next n bytes of keystream.
  void Apply(char* data, size_t n);

 private:
  uint8_t s_[256];
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_RC4_H_
