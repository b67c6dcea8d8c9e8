// Copyright 2026 Harrowfen. All rights reserved.
//
// PageCodec: turns pages between their stored (possibly encrypted) form and plain form.
// The page layer calls Decode after reading a page and Encode before writing one. Page 0
// is never encrypted; both calls leave it alone (its fixed mask is the header's business,
// see header_secrets.h).
//
// Codecs are not thread-safe: use one per open file, or guard it.

#ifndef TABLOQUILL_JET_CRYPTO_PAGE_CODEC_H_
#define TABLOQUILL_JET_CRYPTO_PAGE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jet/status.h"

namespace jet::crypto {

class PageCodec {
 public:
  virtual ~PageCodec() = default;

  // Stored form to plain form, in place. `size` is the whole page.
  virtual Status Decode(uint32_t page_no, uint8_t* page, size_t size) = 0;
  // Plain form to stored form, in place. Always encode whole pages: block and stream
  // ciphers here run from the start of the page.
  virtual Status Encode(uint32_t page_no, uint8_t* page, size_t size) = 0;

  // A short name for the scheme ("none", "Jet RC4", "RC4 CryptoAPI", "Agile AES-256").
  virtual std::string_view Name() const = 0;
  // True when Decode and Encode never change a byte, so callers may skip copies.
  virtual bool IsIdentity() const { return false; }
};

// The codec of unencrypted files.
class IdentityCodec final : public PageCodec {
 public:
  Status Decode(uint32_t, uint8_t*, size_t) override { return Status::OK(); }
  Status Encode(uint32_t, uint8_t*, size_t) override { return Status::OK(); }
  std::string_view Name() const override { return "none"; }
  bool IsIdentity() const override { return true; }
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_PAGE_CODEC_H_
