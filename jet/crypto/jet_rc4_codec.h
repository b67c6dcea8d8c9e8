// Copyright 2026 Harrowfen. All rights reserved.
//
// Pages of Jet "encoded" databases (Access 97-2003 "Encrypt database"): every page but
// page 0 is RC4-encrypted whole with the 4-byte key (database key XOR page number). No
// password takes part.

#ifndef TABLOQUILL_JET_CRYPTO_JET_RC4_CODEC_H_
#define TABLOQUILL_JET_CRYPTO_JET_RC4_CODEC_H_

#include <cstdint>

#include "crypto/page_codec.h"

namespace jet::crypto {

// The 4 bytes every scheme mixes into a page's key: LE32(database key XOR page number).
void PageBlockBytes(uint32_t database_key, uint32_t page_no, uint8_t out[4]);

class JetRc4Codec final : public PageCodec {
 public:
  // `database_key` is the little-endian value at 0x3E; it must be non-zero.
  explicit JetRc4Codec(uint32_t database_key) : database_key_(database_key) {}
  ~JetRc4Codec() override;

  std::string_view Name() const override { return "Jet RC4"; }

 protected:
  Status DecodeInPlace(uint32_t page_no, char* page, size_t size) override;
  // RC4 is its own inverse.
  Status EncodeInPlace(uint32_t page_no, char* page, size_t size) override {
    return DecodeInPlace(page_no, page, size);
  }

 private:
  uint32_t database_key_;
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_JET_RC4_CODEC_H_
