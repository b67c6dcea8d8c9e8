// Copyright 2026 Harrowfen. All rights reserved.
//
// The page codecs of the cipher layer. They implement the pager's hook (jet::PageCodec
// in core/page_codec.h): Decode turns a stored page into its plain form in place after a
// read, Encode gives the stored form of a plain page before a write. Page 0 is never
// encrypted; both calls pass it through unchanged (its fixed mask is the header's
// business, see header_secrets.h). Always encode whole pages: the ciphers run from the
// start of the page.
//
// Codecs are not thread-safe: use one per open file, or guard it.

#ifndef TABLOQUILL_JET_CRYPTO_PAGE_CODEC_H_
#define TABLOQUILL_JET_CRYPTO_PAGE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/page_codec.h"
#include "jet/status.h"

namespace jet::crypto {

class PageCodec : public jet::PageCodec {
 public:
  ~PageCodec() override;  // overwrites the remembered plain pages

  // Stored form to plain form, in place; `size` is the whole page.
  Status Decode(uint32_t page_no, char* page, size_t size) final;

  // Plain form to stored form; `plain` and `out` may be the same buffer.
  Status Encode(uint32_t page_no, const char* plain, char* out, size_t size) final;

  // A short name for the scheme: "none", "Jet RC4", "RC4 CryptoAPI 128-bit",
  // "Agile AES-256/SHA512".
  virtual std::string_view Name() const = 0;
  // True when no byte ever changes, so the pager may go without a codec.
  virtual bool IsIdentity() const { return false; }

 protected:
  // Stored to plain and plain to stored in place, for a page other than page 0.
  virtual Status DecodeInPlace(uint32_t page_no, char* page, size_t size) = 0;
  virtual Status EncodeInPlace(uint32_t page_no, char* page, size_t size) = 0;

 private:
  // The last stored and plain forms of a few pages. A writer reads back the pages it
  // has just written (data page, index leaf, usage maps, table definition) row after
  // row; when the stored bytes are still the same, the plain form is known without
  // running the cipher. Comparing the stored bytes keeps this exact even when another
  // program changed the file.
  struct Slot {
    uint32_t page = 0;  // 0: empty (page 0 never passes through a cipher)
    std::string stored;
    std::string plain;
  };
  static constexpr size_t kSlots = 64;
  Slot slots_[kSlots];
};

// The codec of unencrypted files.
class IdentityCodec final : public PageCodec {
 public:
  std::string_view Name() const override { return "none"; }
  bool IsIdentity() const override { return true; }

 protected:
  Status DecodeInPlace(uint32_t, char*, size_t) override { return Status::OK(); }
  Status EncodeInPlace(uint32_t, char*, size_t) override { return Status::OK(); }
};

inline uint8_t* AsBytes(char* p) { return reinterpret_cast<uint8_t*>(p); }

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_PAGE_CODEC_H_
