// Copyright 2026 Harrowfen. All rights reserved.
//
// Base64 (RFC 4648 alphabet, padded), as the Agile descriptor stores binary values.

#ifndef TABLOQUILL_JET_CRYPTO_BASE64_H_
#define TABLOQUILL_JET_CRYPTO_BASE64_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet::crypto {

std::string Base64Encode(const uint8_t* data, size_t n);

// Strict: no whitespace, length a multiple of 4, padding only at the end, unused bits
// zero. False on anything else.
bool Base64Decode(std::string_view text, std::vector<uint8_t>* out);

}  // namespace jet::crypto

#endif  // TABLOQUILL_JET_CRYPTO_BASE64_H_
