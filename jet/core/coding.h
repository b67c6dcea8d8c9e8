// Copyright 2026 Harrowfen. All rights reserved.
//
// Little-endian field access. Callers check bounds first; these never do.

#ifndef TABLOQUILL_JET_CORE_CODING_H_
#define TABLOQUILL_JET_CORE_CODING_H_

#include <cstdint>
#include <cstring>

namespace jet {

inline uint8_t Get8(const char* p) { return static_cast<uint8_t>(*p); }
inline uint16_t Get16(const char* p) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
inline uint32_t Get24(const char* p) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
         (static_cast<uint32_t>(u[2]) << 16);
}
inline uint32_t Get32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // the engine targets little-endian hosts
}
inline uint64_t Get64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline double GetDouble(const char* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}
inline float GetFloat(const char* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xff);
  p[1] = static_cast<char>(v >> 8);
}
inline void Put24(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xff);
  p[1] = static_cast<char>((v >> 8) & 0xff);
  p[2] = static_cast<char>((v >> 16) & 0xff);
}
inline void Put32(char* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Put64(char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The same on buffers of unsigned bytes.
inline uint16_t Get16(const uint8_t* p) { return Get16(reinterpret_cast<const char*>(p)); }
inline uint32_t Get32(const uint8_t* p) { return Get32(reinterpret_cast<const char*>(p)); }
inline void Put16(uint8_t* p, uint16_t v) { Put16(reinterpret_cast<char*>(p), v); }
inline void Put32(uint8_t* p, uint32_t v) { Put32(reinterpret_cast<char*>(p), v); }

// A row pointer: one byte of row number, then a 24-bit page number.
struct RowPointer {
  uint32_t page = 0;
  uint8_t row = 0;
  static RowPointer Decode(const char* p) { return {Get24(p + 1), Get8(p)}; }
  bool empty() const { return page == 0 && row == 0; }
};

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_CODING_H_
