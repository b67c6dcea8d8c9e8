// Copyright 2026 Harrowfen. All rights reserved.

#include "write/system_tables.h"

#include <algorithm>
#include <string>

#include "write/page_image.h"

namespace jet::write {

namespace {

// System-table column flags: fixed 0x13, variable 0x12, security ids 0x32.
constexpr uint8_t kSysFixed = 0x13;
constexpr uint8_t kSysVar = 0x12;
constexpr uint8_t kSysSid = 0x32;

// Collects one TableDef: columns and indexes are added in order, then Done lays them out. Text and
// Memo columns take the sort lcid and version given here.
struct Builder {
  TableDef def;
  uint16_t lcid;
  uint8_t version;

  Builder(const char* name, uint8_t type, uint16_t l, uint8_t v) : lcid(l), version(v) {
    def.name = name;
    def.table_type = type;
  }

  void Col(const char* name, ColumnType type, uint16_t length, uint8_t flags) {
    ColumnDef c;
    c.name = name;
    c.type_code = static_cast<uint8_t>(type);
    c.length = length;
    c.flags = flags;
    if (type == ColumnType::kText || type == ColumnType::kMemo) {
      c.sort_lcid = lcid;
      c.sort_version = version;
    }
    def.columns.push_back(c);
  }
  void Long(const char* n) { Col(n, ColumnType::kLong, 4, kSysFixed); }
  void Text(const char* n) { Col(n, ColumnType::kText, 510, kSysVar); }

  // A real index with its own logical index of the same number of columns.
  void Index(const char* name, uint32_t logical_number, std::vector<uint16_t> columns,
             uint8_t flags, IndexKind kind) {
    RealIndexDef r;
    r.number = static_cast<uint32_t>(def.real_indexes.size());
    for (uint16_t c : columns) r.columns.push_back(IndexColumn{c, true});
    r.flags = flags;
    IndexDef x;
    x.name = name;
    x.number = logical_number;
    x.real_index = r.number;
    x.kind = kind;
    // Access writes 04 04 in the cascade bytes of indexes that are not foreign keys.
    x.cascade_updates = 4;
    x.cascade_deletes = 4;
    def.real_indexes.push_back(r);
    def.indexes.push_back(x);
  }

  // Logical indexes are sorted by number, so the order of Index calls does not matter:
  // MSysRelationships adds 2, 0, 1 and ends with 0, 1, 2. Each long-value column gets an empty
  // long value map.
  TableDef Done() {
    LayOutColumns(&def);
    for (const ColumnDef& c : def.columns) {
      if (c.long_value()) def.long_value_maps.push_back(LongValueMaps{c.number, {}, {}});
    }
    std::sort(def.indexes.begin(), def.indexes.end(),
              [](const IndexDef& a, const IndexDef& b) { return a.number < b.number; });
    return def;
  }
};

}  // namespace

// Returns MSysObjects, MSysACEs, MSysQueries and MSysRelationships in that order, followed by
// MSysComplexColumns when ace is true.
std::vector<TableDef> NewSystemTables(bool ace, uint16_t lcid, uint8_t version) {
  std::vector<TableDef> out;
  {
    Builder b("MSysObjects", kTableTypeSystem, lcid, version);
    b.Long("Id");
    b.Long("ParentId");
    b.Text("Name");
    b.Col("Type", ColumnType::kInt, 2, kSysFixed);
    b.Col("DateCreate", ColumnType::kDateTime, 8, kSysFixed);
    b.Col("DateUpdate", ColumnType::kDateTime, 8, kSysFixed);
    b.Col("Owner", ColumnType::kBinary, 510, kSysSid);
    b.Long("Flags");
    b.Col("Database", ColumnType::kMemo, 0, kSysVar);
    b.Col("Connect", ColumnType::kMemo, 0, kSysVar);
    b.Text("ForeignName");
    b.Col("RmtInfoShort", ColumnType::kBinary, 510, kSysVar);
    for (const char* n : {"RmtInfoLong", "Lv", "LvProp", "LvModule", "LvExtra"}) {
      b.Col(n, ColumnType::kOle, 0, kSysVar);
    }
    // Columns 1 and 2 are ParentId and Name.
    b.Index("ParentIdName", 0, {1, 2}, 0x81, IndexKind::kNormal);
    b.Index("Id", 1, {0}, 0x81, IndexKind::kPrimaryKey);
    out.push_back(b.Done());
  }
  {
    Builder b("MSysACEs", kTableTypeSystem, lcid, version);
    b.Long("ObjectId");
    b.Col("SID", ColumnType::kBinary, 510, kSysSid);
    b.Long("ACM");
    b.Col("FInheritable", ColumnType::kBoolean, 1, kSysFixed);
    b.Index("ObjectId", 0, {0}, 0x88, IndexKind::kNormal);
    out.push_back(b.Done());
  }
  {
    Builder b("MSysQueries", kTableTypeSystem, lcid, version);
    b.Long("ObjectId");
    b.Col("Attribute", ColumnType::kByte, 1, kSysFixed);
    b.Col("Order", ColumnType::kBinary, 510, kSysVar);
    b.Text("Name1");
    b.Text("Name2");
    b.Col("Expression", ColumnType::kMemo, 0, kSysVar);
    b.Col("Flag", ColumnType::kInt, 2, kSysFixed);
    b.Long("LvExtra");
    // Covers ObjectId, Attribute and Order.
    b.Index("ObjectIdAttribute", 0, {0, 1, 2}, 0x81, IndexKind::kPrimaryKey);
    out.push_back(b.Done());
  }
  {
    Builder b("MSysRelationships", kTableTypeSystem, lcid, version);
    b.Text("szRelationship");
    b.Long("grbit");
    b.Long("ccolumn");
    b.Long("icolumn");
    b.Text("szObject");
    b.Text("szColumn");
    b.Text("szReferencedObject");
    b.Text("szReferencedColumn");
    b.Index("szRelationship", 2, {0}, 0x82, IndexKind::kNormal);
    b.Index("szObject", 0, {4}, 0x82, IndexKind::kNormal);
    b.Index("szReferencedObject", 1, {6}, 0x82, IndexKind::kNormal);
    out.push_back(b.Done());
  }
  if (ace) {
    // Lists attachment and multi-value columns; Access has it in every .accdb.
    Builder b("MSysComplexColumns", kTableTypeUser, lcid, version);
    b.Text("ColumnName");
    b.Long("ComplexTypeObjectID");
    b.Long("FlatTableID");
    b.Long("ConceptualTableID");
    b.Col("ComplexID", ColumnType::kLong, 4, kSysFixed | kColumnAutoNumber);
    b.Index("IdxID", 2, {4}, 0x8B, IndexKind::kPrimaryKey);
    b.Index("IdxConceptualTableID", 0, {3}, 0x8A, IndexKind::kNormal);
    b.Index("IdxFlatTableID", 1, {2}, 0x8A, IndexKind::kNormal);
    out.push_back(b.Done());
  }
  return out;
}

}  // namespace jet::write
