// Copyright 2026 Harrowfen. All rights reserved.
//
// Stored form of calculated columns (Access 2010 and later). Access keeps the result it
// computed for each row in a wrapper: 16 bytes of zeros, the 32-bit length of the result,
// the result encoded as for the column's result type, and 3 bytes of zeros. Decimal results
// carry their own scale: a 16-bit length, the scale, a sign byte and the magnitude.

#ifndef TABLOQUILL_JET_CORE_CALCULATED_H_
#define TABLOQUILL_JET_CORE_CALCULATED_H_

#include <string>
#include <string_view>

#include "jet/table.h"
#include "jet/value.h"

namespace jet {

inline bool IsCalculated(const ColumnDef& c) {
  return (c.ext_flags & kColumnCalculated) == kColumnCalculated;
}

// Bytes the wrapper adds to a result.
inline constexpr size_t kCalculatedOverhead = 23;

// The result inside a stored wrapper; the bytes as they are when too short for one.
std::string_view UnwrapCalculated(std::string_view stored);

// Appends `result` in its wrapper to *out.
void WrapCalculated(std::string_view result, std::string* out);

// A Decimal result as stored inside the wrapper. False when the bytes cannot be one.
bool DecodeCalculatedDecimal(std::string_view data, Decimal* out);

// The inside of the wrapper for a Decimal result (16 magnitude bytes).
void EncodeCalculatedDecimal(const Decimal& d, std::string* out);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_CALCULATED_H_
