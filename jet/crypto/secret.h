// Copyright 2026 Harrowfen. All rights reserved.
//
// Containers for key material and passwords. Their memory is overwritten before it is
// given back to the heap, so secrets do not linger in freed blocks.

#ifndef TABLOQUILL_JET_CRYPTO_SECRET_H_
#define TABLOQUILL_JET_CRYPTO_SECRET_H_

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace jet::crypto {

// Overwrites `n` bytes at `p`; the compiler may not drop the writes.
inline void Wipe(void* p, size_t n) {
  if (p != nullptr && n > 0) OPENSSL_cleanse(p, n);
}

// Allocator that wipes every block before freeing it, including the old block a
// growing vector leaves behind.
template <typename T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <typename U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) noexcept {
    Wipe(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

// Bytes of a key, a hash of a password, or a password itself (UTF-16LE).
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

// Wipes a fixed-size local buffer when the scope ends.
template <size_t N>
struct SecretArray {
  uint8_t data[N] = {};
  SecretArray() = default;
  SecretArray(const SecretArray&) = delete;
  SecretArray& operator=(const SecretArray&) = delete;
  ~SecretArray() { Wipe(data, N); }
  static constexpr size_t size() { return N; }
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_SECRET_H_
