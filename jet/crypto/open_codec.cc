// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/open_codec.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>

#include "core/coding.h"
#include "crypto/agile.h"
#include "crypto/agile_descriptor.h"
#include "crypto/header_secrets.h"
#include "crypto/jet_rc4_codec.h"
#include "crypto/office_descriptor.h"
#include "crypto/password.h"
#include "crypto/rc4_cryptoapi.h"

namespace jet::crypto {
namespace {

// page_size comes from the version byte, so this check can run only after ReadHeaderSecrets: a Jet
// 3 file needs 2048 bytes, any other needs 4096.
Status CheckPageLength(size_t len, const HeaderSecrets& secrets) {
  if (len < secrets.page_size) {
    return Status::InvalidArgument("The whole header page is needed to choose the page codec.");
  }
  return Status::OK();
}

// A .mdb password protects no pages; the engine still asks for it, as Access does.
Status OpenJet(const HeaderSecrets& secrets, const SecretBytes& password,
               std::unique_ptr<PageCodec>* out) {
  // When no password is stored, any given password is accepted, even a wrong one.
  if (!secrets.password.empty()) {
    SecretBytes stored;
    PasswordBytes(secrets.password, &stored);
    // The lengths are compared first. CRYPTO_memcmp then compares the bytes in a time that does
    // not depend on where they differ.
    if (stored.size() != password.size() ||
        CRYPTO_memcmp(stored.data(), password.data(), stored.size()) != 0) {
      return PasswordRefused(!password.empty());
    }
  }
  // The .mdb password plays no part in the page key. A non-zero database key alone selects Jet
  // RC4, whose constructor requires a non-zero key.
  if (secrets.database_key != 0) {
    out->reset(new JetRc4Codec(secrets.database_key));
  } else {
    out->reset(new IdentityCodec());
  }
  return Status::OK();
}

Status OpenAce(const uint8_t* page0, size_t len, const HeaderSecrets& secrets,
               const SecretBytes& password, std::unique_ptr<PageCodec>* out) {
  // A zero key means the pages are plain, so the descriptor is never looked at and the password is
  // ignored.
  if (secrets.database_key == 0) {
    out->reset(new IdentityCodec());
    return Status::OK();
  }
  const uint8_t* blob;
  size_t blob_len;
  JET_RETURN_IF_ERROR(FindAceDescriptor(page0, len, &blob, &blob_len));
  if (blob_len == 0) {
    return Status::Corruption(
        "The header marks the database as encrypted but holds no encryption descriptor.");
  }
  AceScheme scheme;
  JET_RETURN_IF_ERROR(IdentifyAceScheme(blob, blob_len, &scheme));
  // Only RC4 CryptoAPI and Agile have codecs. Each parses its own descriptor form and then derives
  // the codec from the password and the database key.
  switch (scheme) {
    case AceScheme::kRc4CryptoApi: {
      BinaryDescriptor d;
      JET_RETURN_IF_ERROR(ParseBinaryDescriptor(blob, blob_len, &d));
      return Rc4CryptoApiCodec::Open(d, secrets.database_key, password, out);
    }
    case AceScheme::kAgile: {
      AgileDescriptor d;
      JET_RETURN_IF_ERROR(ParseAgileDescriptor(blob, blob_len, &d));
      return AgileCodec::Open(d, secrets.database_key, password, out);
    }
    // Standard and non-standard AES, extensible and Office binary RC4 end here, with their scheme
    // named in the error.
    default:
      return Status::NotSupported("The database is encrypted with " +
                                  std::string(AceSchemeName(scheme)) +
                                  " encryption, which this program cannot open.");
  }
}

Status Open(const uint8_t* page0, size_t len, const SecretBytes& password,
            std::unique_ptr<PageCodec>* out) {
  // Cleared first, so that on any error `*out` is left empty.
  out->reset();
  HeaderSecrets secrets;
  JET_RETURN_IF_ERROR(ReadHeaderSecrets(page0, len, &secrets));
  JET_RETURN_IF_ERROR(CheckPageLength(len, secrets));
  // Version bytes 0 and 1 are .mdb files; 2 and above take the ACE path.
  if (secrets.version <= kVersionJet4) return OpenJet(secrets, password, out);
  return OpenAce(page0, len, secrets, password, out);
}

Status SetUpAgile(uint8_t* page0, size_t len, const SecretBytes& password,
                  std::unique_ptr<PageCodec>* out) {
  HeaderSecrets secrets;
  JET_RETURN_IF_ERROR(ReadHeaderSecrets(page0, len, &secrets));
  JET_RETURN_IF_ERROR(CheckPageLength(len, secrets));
  if (secrets.version <= kVersionJet4) {
    return Status::InvalidArgument("Only .accdb databases can be encrypted with a password.");
  }
  if (secrets.database_key != 0) {
    return Status::InvalidArgument("The database is already encrypted.");
  }
  if (password.empty()) {
    return Status::InvalidArgument("An encrypted database needs a password that is not empty.");
  }

  // Any non-zero key; zero would mean "not encrypted".
  uint32_t database_key = 0;
  // Draws again until the key is non-zero; a single draw is zero with chance 1 in 2^32.
  while (database_key == 0) {
    uint8_t raw[4];
    if (RAND_bytes(raw, sizeof(raw)) != 1) {
      return Status::IOError("The operating system gave no random bytes for a new key.");
    }
    database_key = Get32(raw);
  }
  AgileDescriptor d;
  std::unique_ptr<PageCodec> codec;
  JET_RETURN_IF_ERROR(AgileCodec::Create(password, database_key, &d, &codec));
  const std::vector<uint8_t> blob = SerializeAgileDescriptor(d);
  // Every check, key and descriptor comes before page0 is first written, so a failure up to here
  // leaves page0 as it was.
  if (blob.size() > kDescriptorLimit - kDescriptorOffset) {
    return Status::InvalidArgument("The encryption descriptor does not fit on the header page.");
  }

  // The key lies in the masked region: unmask, store, mask again.
  JET_RETURN_IF_ERROR(ApplyHeaderMask(page0, len));
  Put32(page0 + kDatabaseKeyOffset, database_key);
  JET_RETURN_IF_ERROR(ApplyHeaderMask(page0, len));
  // The length field at 0x299 lies outside the mask, so it is read and written as stored.
  const size_t old_len = Get16(page0 + kDescriptorLengthOffset);
  Put16(page0 + kDescriptorLengthOffset, static_cast<uint16_t>(blob.size()));
  std::memcpy(page0 + kDescriptorOffset, blob.data(), blob.size());
  // Zeroes the tail of a longer earlier descriptor: an old length of 1200 and a new one of 900
  // clear bytes 900 to 1199 past 0x29B. An old length beyond the area is ignored.
  if (old_len > blob.size() && old_len <= kDescriptorLimit - kDescriptorOffset) {
    std::memset(page0 + kDescriptorOffset + blob.size(), 0, old_len - blob.size());
  }
  *out = std::move(codec);
  return Status::OK();
}

}  // namespace

Status OpenCodec(const uint8_t* page0, size_t len, std::u16string_view password,
                 std::unique_ptr<PageCodec>* out) {
  // The UTF-16 form is cut to 255 code units, which is 510 bytes.
  SecretBytes bytes;
  PasswordBytes(password, &bytes);
  return Open(page0, len, bytes, out);
}

Status OpenCodec(const uint8_t* page0, size_t len, std::string_view password_utf8,
                 std::unique_ptr<PageCodec>* out) {
  SecretBytes bytes;
  // Invalid UTF-8 stops here with InvalidArgument, before page 0 is read.
  JET_RETURN_IF_ERROR(PasswordBytesFromUtf8(password_utf8, &bytes));
  return Open(page0, len, bytes, out);
}

Status SetUpAgileEncryption(uint8_t* page0, size_t len, std::u16string_view password,
                            std::unique_ptr<PageCodec>* out) {
  SecretBytes bytes;
  PasswordBytes(password, &bytes);
  return SetUpAgile(page0, len, bytes, out);
}

Status EncryptNewFile(std::string_view password_utf8, std::string* file) {
  SecretBytes bytes;
  JET_RETURN_IF_ERROR(PasswordBytesFromUtf8(password_utf8, &bytes));
  const size_t page_size = 4096;  // every .accdb
  // A file of 10000 bytes is refused; one of 8192 bytes makes two pages.
  if (file->size() % page_size != 0) {
    return Status::InvalidArgument("A new database must consist of whole pages.");
  }
  std::unique_ptr<PageCodec> codec;
  // page0 here is the whole file, so the header checks see every byte of the first page.
  JET_RETURN_IF_ERROR(
      SetUpAgile(reinterpret_cast<uint8_t*>(file->data()), file->size(), bytes, &codec));
  const uint32_t pages = static_cast<uint32_t>(file->size() / page_size);
  // Starts at 1 because page 0 already holds its new key and descriptor, and Encode would pass it
  // through unchanged anyway.
  for (uint32_t no = 1; no < pages; ++no) {
    char* page = file->data() + static_cast<size_t>(no) * page_size;
    // plain and out are the same buffer, so each page is encrypted in place inside `file`.
    JET_RETURN_IF_ERROR(codec->Encode(no, page, page, page_size));
  }
  return Status::OK();
}

}  // namespace jet::crypto
