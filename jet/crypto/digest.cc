// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/digest.h"

#include <openssl/evp.h>

#include <string>

namespace jet::crypto {
namespace {

EVP_MD* FetchMd(HashAlgorithm alg) {
  switch (alg) {
    case HashAlgorithm::kSha1:
      return EVP_MD_fetch(nullptr, "SHA1", nullptr);
    case HashAlgorithm::kSha256:
      return EVP_MD_fetch(nullptr, "SHA256", nullptr);
    case HashAlgorithm::kSha384:
      return EVP_MD_fetch(nullptr, "SHA384", nullptr);
    case HashAlgorithm::kSha512:
      return EVP_MD_fetch(nullptr, "SHA512", nullptr);
  }
  return nullptr;
}

Status Failed(HashAlgorithm alg) {
  return Status::NotSupported("The cryptographic library could not compute " +
                              std::string(HashName(alg)) + ".");
}

}  // namespace

size_t HashSize(HashAlgorithm alg) {
  switch (alg) {
    case HashAlgorithm::kSha1:
      return 20;
    case HashAlgorithm::kSha256:
      return 32;
    case HashAlgorithm::kSha384:
      return 48;
    case HashAlgorithm::kSha512:
      return 64;
  }
  return 0;
}

std::string_view HashName(HashAlgorithm alg) {
  switch (alg) {
    case HashAlgorithm::kSha1:
      return "SHA1";
    case HashAlgorithm::kSha256:
      return "SHA256";
    case HashAlgorithm::kSha384:
      return "SHA384";
    case HashAlgorithm::kSha512:
      return "SHA512";
  }
  return "?";
}

Digest::Digest(HashAlgorithm alg) : alg_(alg), md_(FetchMd(alg)), ctx_(EVP_MD_CTX_new()) {}

// EVP_MD_CTX_free cleanses the hash state.
Digest::~Digest() {
  EVP_MD_CTX_free(ctx_);
  EVP_MD_free(md_);
}

Status Digest::Init() {
  if (ctx_ == nullptr || md_ == nullptr || EVP_DigestInit_ex2(ctx_, md_, nullptr) != 1) {
    return Failed(alg_);
  }
  return Status::OK();
}

Status Digest::Update(const uint8_t* data, size_t n) {
  if (n > 0 && EVP_DigestUpdate(ctx_, data, n) != 1) return Failed(alg_);
  return Status::OK();
}

Status Digest::Final(uint8_t* out) {
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx_, out, &len) != 1 || len != HashSize(alg_)) return Failed(alg_);
  return Status::OK();
}

}  // namespace jet::crypto
