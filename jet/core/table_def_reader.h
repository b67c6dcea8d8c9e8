// Copyright 2026 Harrowfen. All rights reserved.
//
// Reads a table definition from its TDEF page chain.

#ifndef TABLOQUILL_JET_CORE_TABLE_DEF_READER_H_
#define TABLOQUILL_JET_CORE_TABLE_DEF_READER_H_

#include <string>

#include "core/layout.h"
#include "core/pager.h"
#include "jet/status.h"
#include "jet/table.h"

namespace jet {

// Most pages one definition may span; far above the largest real table (255 columns
// and 32 indexes need three pages).
inline constexpr size_t kMaxTableDefPages = 64;

// Reads the TDEF chain starting at page and parses it into *def. Every length and
// count is checked against the bytes actually read.
Status ReadTableDef(Pager* pager, const Layout& layout, uint32_t page, const std::string& name,
                    uint16_t code_page, TableDef* def);

// Parses an already concatenated definition (first page whole, continuation pages
// without their 8-byte headers). Exposed for tests.
Status ParseTableDef(const std::string& bytes, const Layout& layout, uint16_t code_page,
                     TableDef* def);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_TABLE_DEF_READER_H_
