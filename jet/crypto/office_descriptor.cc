// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/office_descriptor.h"

#include <cstdio>

#include "core/coding.h"
#include "crypto/header_secrets.h"

namespace jet::crypto {
namespace {

// Every descriptor fault becomes Corruption with the same lead-in, and `what` gives the reason.
Status Damaged(const char* what) {
  return Status::Corruption(std::string("The encryption descriptor on page 0 is damaged: ") + what +
                            ".");
}

// Bounds-checked reader over the descriptor bytes.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // pos_ never passes n_, so n_ - pos_ cannot wrap; a short read returns false and leaves pos_
  // where it was.
  bool U32(uint32_t* v) {
    if (n_ - pos_ < 4) return false;
    *v = Get32(p_ + pos_);
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t count, std::vector<uint8_t>* out) {
    if (n_ - pos_ < count) return false;
    out->assign(p_ + pos_, p_ + pos_ + count);
    pos_ += count;
    return true;
  }
  size_t pos() const { return pos_; }
  size_t left() const { return n_ - pos_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

std::string HexNumber(uint32_t v) {
  char buf[16];
  // %04X pads to at least four hex digits, so 0x6801 prints as 0x6801 and 0x12 as 0x0012.
  std::snprintf(buf, sizeof(buf), "0x%04X", v);
  return buf;
}

// The version, flags and encryption header; leaves `r` at the verifier.
Status ParseBinaryHeader(const uint8_t* blob, size_t len, BinaryDescriptor* out, Reader* r) {
  // `r` must already start 4 bytes into `blob`, after the version numbers, which are read here
  // straight from `blob`.
  if (len < 4) return Damaged("it is shorter than its version numbers");
  out->major = Get16(blob);
  out->minor = Get16(blob + 2);
  uint32_t header_len = 0, unused = 0;
  if (!r->U32(&out->flags) || !r->U32(&header_len)) return Damaged("the header is cut short");
  // Header: flags, size of extra data, cipher, hash, key size, provider type, 2 reserved,
  // then the provider name.
  constexpr uint32_t kFixedHeader = 32;
  // header_len counts the 32 fixed bytes plus the provider name. Checking it against what is left
  // makes every read below succeed, so their results are not tested.
  if (header_len < kFixedHeader || header_len > r->left()) return Damaged("bad header length");
  const size_t header_start = r->pos();
  r->U32(&unused);
  r->U32(&unused);
  r->U32(&out->alg_id);
  r->U32(&out->hash_alg_id);
  r->U32(&out->key_bits);
  r->U32(&out->provider_type);
  r->U32(&unused);
  r->U32(&unused);
  std::vector<uint8_t> name;
  // The name is UTF-16: the loop skips an odd trailing byte, and a zero unit ends the name early.
  r->Bytes(header_len - kFixedHeader, &name);
  out->provider.clear();
  for (size_t k = 0; k + 1 < name.size(); k += 2) {
    const char16_t c = static_cast<char16_t>(Get16(name.data() + k));
    if (c == 0) break;
    out->provider.push_back(c);
  }
  if (r->pos() != header_start + header_len) return Damaged("bad header length");
  return Status::OK();
}

}  // namespace

std::string_view AceSchemeName(AceScheme scheme) {
  switch (scheme) {
    case AceScheme::kRc4CryptoApi:
      return "RC4 CryptoAPI";
    case AceScheme::kStandardAes:
      return "standard AES (ECMA-376)";
    case AceScheme::kNonStandardAes:
      return "non-standard AES";
    case AceScheme::kAgile:
      return "Agile";
    case AceScheme::kExtensible:
      return "extensible (third-party provider)";
    case AceScheme::kOfficeBinaryRc4:
      return "Office binary RC4";
  }
  return "unknown";
}

Status FindAceDescriptor(const uint8_t* page0, size_t page_len, const uint8_t** blob, size_t* len) {
  *blob = nullptr;
  *len = 0;
  // The page must reach 0xE00 even when the length field says the descriptor is short.
  if (page_len < kDescriptorLimit) {
    return Status::Corruption("The header page is too short to hold an encryption descriptor.");
  }
  const size_t n = Get16(page0 + kDescriptorLengthOffset);
  if (n == 0) return Status::OK();
  // The area from 0x29B up to 0xE00 holds at most 2917 bytes.
  if (n > kDescriptorLimit - kDescriptorOffset) return Damaged("its length runs past its area");
  *blob = page0 + kDescriptorOffset;
  *len = n;
  return Status::OK();
}

Status IdentifyAceScheme(const uint8_t* blob, size_t len, AceScheme* out) {
  if (len < 4) return Damaged("it is shorter than its version numbers");
  const uint16_t major = Get16(blob);
  const uint16_t minor = Get16(blob + 2);
  // 4.4 is tested first because major 4 also occurs in the x.3 and x.2 cases.
  if (major == 4 && minor == 4) {
    *out = AceScheme::kAgile;
  } else if ((major == 3 || major == 4) && minor == 3) {
    *out = AceScheme::kExtensible;
  } else if (major == 1 && minor == 1) {
    *out = AceScheme::kOfficeBinaryRc4;
  } else if (major >= 2 && major <= 4 && minor == 2) {
    // Only x.2 needs its header parsed. The cipher and the AES flag split it three ways, for
    // example 0x660E with flag 0x20 is standard AES and without the flag is non-standard AES.
    BinaryDescriptor d;
    Reader r(blob + 4, len - 4);
    JET_RETURN_IF_ERROR(ParseBinaryHeader(blob, len, &d, &r));
    if (d.alg_id == kAlgRc4) {
      *out = AceScheme::kRc4CryptoApi;
    } else if (d.alg_id == kAlgAes128 || d.alg_id == kAlgAes192 || d.alg_id == kAlgAes256) {
      *out = (d.flags & kFlagAes) != 0 ? AceScheme::kStandardAes : AceScheme::kNonStandardAes;
    } else {
      // An x.2 descriptor naming any other algorithm is refused, with the id in hex.
      return Status::NotSupported("The database is encrypted with an unknown cipher (algorithm " +
                                  HexNumber(d.alg_id) + ").");
    }
  } else {
    return Status::NotSupported("The database is encrypted with an unknown scheme (version " +
                                std::to_string(major) + "." + std::to_string(minor) + ").");
  }
  return Status::OK();
}

Status ParseBinaryDescriptor(const uint8_t* blob, size_t len, BinaryDescriptor* out) {
  if (len < 4) return Damaged("it is shorter than its version numbers");
  // Repeats the header parse that IdentifyAceScheme did, then goes on from the verifier with the
  // same reader.
  Reader r(blob + 4, len - 4);
  JET_RETURN_IF_ERROR(ParseBinaryHeader(blob, len, out, &r));
  uint32_t salt_size = 0;
  // Only a 16-byte salt is accepted; the encrypted verifier that follows is always 16 bytes.
  if (!r.U32(&salt_size) || salt_size != 16 || !r.Bytes(salt_size, &out->salt) ||
      !r.Bytes(16, &out->encrypted_verifier) || !r.U32(&out->verifier_hash_size)) {
    return Damaged("the password verifier is cut short");
  }
  // RC4 stores exactly the hash; AES pads it to whole blocks.
  const size_t stored = out->alg_id == kAlgRc4 ? out->verifier_hash_size : 32;
  // A size of 0 or above 64 is refused before anything is read, which also bounds the RC4 read.
  if (out->verifier_hash_size == 0 || out->verifier_hash_size > 64 ||
      !r.Bytes(stored, &out->encrypted_verifier_hash)) {
    return Damaged("the password verifier is cut short");
  }
  return Status::OK();
}

}  // namespace jet::crypto
