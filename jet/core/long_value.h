// Copyright 2026 Harrowfen. All rights reserved.
//
// Memo and OLE values: the 12-byte header in the row and the LVAL rows it points to.

#ifndef TABLOQUILL_JET_CORE_LONG_VALUE_H_
#define TABLOQUILL_JET_CORE_LONG_VALUE_H_

#include <cstdint>
#include <string>

#include "core/layout.h"
#include "core/pager.h"
#include "jet/status.h"

namespace jet {

inline constexpr uint32_t kLongValueHeaderSize = 12;
inline constexpr uint32_t kLongValueLengthMask = 0x3FFFFFFF;
inline constexpr uint8_t kLongValueInline = 0x80;
inline constexpr uint8_t kLongValueSingle = 0x40;

// Reads the long value whose in-row bytes are field[0..size) into *out (replacing it).
// *page_buf is scratch for LVAL pages. *stored_read counts the bytes of LVAL rows read so
// far for one scan of a table: no two values share stored rows, so the count can never
// pass the file's size, and a damaged file whose values loop over or share the same rows
// ends in Corruption after work in proportion to the file, never in a loop.
Status ReadLongValue(Pager* pager, const Layout& layout, const char* field, size_t size,
                     std::string* page_buf, uint64_t* stored_read, std::string* out);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_LONG_VALUE_H_
