// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/jet_rc4_codec.h"

#include "core/coding.h"
#include "crypto/rc4.h"
#include "crypto/secret.h"

namespace jet::crypto {

// Example: key 0x12345678 on page 3 gives 0x1234567B, stored as the bytes 7B 56 34 12.
void PageBlockBytes(uint32_t database_key, uint32_t page_no, uint8_t out[4]) {
  Put32(out, database_key ^ page_no);
}

JetRc4Codec::~JetRc4Codec() { Wipe(&database_key_, sizeof(database_key_)); }

Status JetRc4Codec::DecodeInPlace(uint32_t page_no, char* page, size_t size) {
  SecretArray<4> key;
  PageBlockBytes(database_key_, page_no, key.data);
  // A fresh RC4 state is keyed for each page, so pages decode independently and in any order.
  Rc4Apply(key.data, key.size(), AsBytes(page), size);
  return Status::OK();
}

}  // namespace jet::crypto
