// Copyright 2026 Harrowfen. All rights reserved.
//
// Little-endian loads and stores on byte buffers.

#ifndef TABLOQUILL_JET_CRYPTO_BYTE_ORDER_H_
#define TABLOQUILL_JET_CRYPTO_BYTE_ORDER_H_

#include <cstdint>

namespace jet::crypto {

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_BYTE_ORDER_H_
