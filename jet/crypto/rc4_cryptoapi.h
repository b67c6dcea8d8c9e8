// Copyright 2026 Harrowfen. All rights reserved.
//
// Office RC4 CryptoAPI encryption of .accdb pages (Access 2007, and the "legacy
// encryption" option of later versions). Keys come from SHA-1 of a salted password; each
// page is RC4-encrypted whole with a key derived from its block bytes.

#ifndef TABLOQUILL_JET_CRYPTO_RC4_CRYPTOAPI_H_
#define TABLOQUILL_JET_CRYPTO_RC4_CRYPTOAPI_H_

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/office_descriptor.h"
#include "crypto/page_codec.h"
#include "crypto/secret.h"

namespace jet::crypto {

// H0 = SHA-1(salt || password), `password` in UTF-16LE.
Status Rc4CryptoApiBaseHash(const std::vector<uint8_t>& salt, const SecretBytes& password,
                            SecretBytes* h0);

// The RC4 key for 4 block bytes: the first key_bits/8 bytes of SHA-1(H0 || block). A
// 40-bit key is padded with zeros to 16 bytes, as the Base provider does.
Status Rc4CryptoApiKey(const SecretBytes& h0, const uint8_t block[4], uint32_t key_bits,
                       SecretBytes* key);

class Rc4CryptoApiCodec final : public PageCodec {
 public:
  // Checks `password` (UTF-16LE) against the descriptor's verifier. Permission when it
  // does not match, NotSupported for key sizes or hashes this scheme never uses.
  static Status Open(const BinaryDescriptor& descriptor, uint32_t database_key,
                     const SecretBytes& password, std::unique_ptr<PageCodec>* out);

  std::string_view Name() const override { return name_; }

 protected:
  Status DecodeInPlace(uint32_t page_no, char* page, size_t size) override;
  // RC4 is its own inverse.
  Status EncodeInPlace(uint32_t page_no, char* page, size_t size) override {
    return DecodeInPlace(page_no, page, size);
  }

 private:
  Rc4CryptoApiCodec(SecretBytes h0, uint32_t key_bits, uint32_t database_key);

  SecretBytes h0_;
  uint32_t key_bits_;
  uint32_t database_key_;
  std::string name_;
};

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_RC4_CRYPTOAPI_H_
