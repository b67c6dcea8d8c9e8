// Copyright 2026 Harrowfen. All rights reserved.
//
// Hash functions used by Office encryption, over OpenSSL's EVP interface.

#ifndef TABLOQUILL_JET_CRYPTO_DIGEST_H_
#define TABLOQUILL_JET_CRYPTO_DIGEST_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jet/status.h"

struct evp_md_ctx_st;
struct evp_md_st;

namespace jet::crypto {

enum class HashAlgorithm { kSha1, kSha256, kSha384, kSha512 };

inline constexpr size_t kMaxHashSize = 64;

size_t HashSize(HashAlgorithm alg);
std::string_view HashName(HashAlgorithm alg);  // "SHA1", "SHA512", ... as in descriptors

// Incremental hashing; Init may be called again to start over with the same object.
// The algorithm is looked up once, when the object is made, so keeping one object for
// many short hashes (a page's IV) costs no lookup each time.
class Digest {
 public:
  explicit Digest(HashAlgorithm alg);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  Status Init();
  Status Update(const uint8_t* data, size_t n);
  // Writes HashSize(alg) bytes to `out`.
  Status Final(uint8_t* out);

  size_t size() const { return HashSize(alg_); }

 private:
  HashAlgorithm alg_;
  evp_md_st* md_;
  evp_md_ctx_st* ctx_;
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_DIGEST_H_
