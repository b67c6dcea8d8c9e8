// Copyright 2026 Harrowfen. All rights reserved.
//
// Text sort orders: where files record them, which text-key table each one means, and which
// ones the engine can write index keys for.
//
// A sort order is an LCID plus a version byte. The database default is in the header page;
// what counts for keys is the one in each text/memo column descriptor. Only the "General"
// orders of LCID 1033 have measured tables here; every other order is read-only.

#ifndef TABLOQUILL_JET_KEYS_SORT_ORDER_H_
#define TABLOQUILL_JET_KEYS_SORT_ORDER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "jet/status.h"
#include "keys/text_key.h"

namespace jet::keys {

struct SortOrder {
  uint16_t lcid = 0;
  uint8_t version = 0;  // 0 "General legacy", 1 "General" (Jet 4/ACE only)
  bool operator==(const SortOrder&) const = default;
};

inline constexpr uint16_t kGeneralLcid = 1033;
inline constexpr SortOrder kGeneralLegacyOrder{kGeneralLcid, 0};
inline constexpr SortOrder kGeneralOrder{kGeneralLcid, 1};

// Header version byte (page 0, offset 0x14) of Jet 3 files; every other value is Jet 4/ACE.
inline constexpr uint8_t kJet3Version = 0x00;

// Database default sort order from an unmasked header page (page 0 after the password mask
// has been removed). Jet 4/ACE: LCID at 0x6E, version at 0x71; Jet 3: LCID at 0x3A.
Status ReadHeaderSortOrder(std::span<const uint8_t> header_page, bool jet3, SortOrder* out);

// Sort order of a text/memo column from its descriptor (25 bytes in Jet 4/ACE, LCID at +0x0B,
// version at +0x0E; 18 bytes in Jet 3, LCID at +0x09).
Status ReadColumnSortOrder(std::span<const uint8_t> descriptor, bool jet3, SortOrder* out);

// The sort order a column's keys follow: a column that records LCID 0 (old third-party
// writers) uses the database default, and a default of 0 means General legacy.
SortOrder EffectiveSortOrder(SortOrder column, SortOrder database_default);

// The key table for a sort order, or nothing when the engine cannot write keys for it
// (locale orders, Access 97's General, unknown versions).
std::optional<TextCollation> CollationForWriting(SortOrder order, bool jet3);

// OK when text keys of this sort order can be written; otherwise NotSupported naming it.
// Writers call this for every text/memo column of every index of a table before inserting
// into it, and for the catalogue's Name column before creating a table.
Status CheckSortOrderWritable(SortOrder order, bool jet3);

// "General", "General legacy", "Swedish/Finnish (version 0)", "LCID 1234 (version 2)", ...
std::string SortOrderName(SortOrder order, bool jet3);

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_SORT_ORDER_H_
