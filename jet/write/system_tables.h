// Copyright 2026 Harrowfen. All rights reserved.
//
// The definitions of the system tables a new database starts with, as the Jet engine
// lays them out in a database it creates itself: MSysObjects, MSysACEs, MSysQueries and
// MSysRelationships, plus MSysComplexColumns in ACE files. Page references (usage maps,
// index roots) are left for the database builder to fill in.

#ifndef TABLOQUILL_JET_WRITE_SYSTEM_TABLES_H_
#define TABLOQUILL_JET_WRITE_SYSTEM_TABLES_H_

#include <cstdint>
#include <vector>

#include "jet/table.h"

namespace jet::write {

// Catalogue ids that are the same in every database.
inline constexpr int32_t kRootId = 0x0F000000;
inline constexpr int32_t kTablesContainerId = 0x0F000001;
inline constexpr int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr int32_t kMSysDbId = 0x10000000;

// Table types of the TDEF header.
inline constexpr uint8_t kTableTypeUser = 0x4E;
inline constexpr uint8_t kTableTypeSystem = 0x53;

// The system tables of a new file of this kind, in TDEF page order starting at page 2.
// Text columns get the given sort order.
std::vector<TableDef> NewSystemTables(bool ace, uint16_t lcid, uint8_t sort_version);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_SYSTEM_TABLES_H_
