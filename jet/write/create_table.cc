// Copyright 2026 Harrowfen. All rights reserved.
//
// Creating a table, in the order that keeps the file sound if the program stops
// between any two writes:
//   1. every check (names, types, the catalogue's index key of the name), nothing
//      written, so a refusal leaves the file as it was;
//   2. pages for the definition, its usage maps and index roots, taken from the global
//      map and written whole (unreferenced until the catalogue row exists);
//   3. the catalogue row in MSysObjects, through the table writer, which keeps both
//      catalogue indexes and the counters right; from here on the table exists;
//   4. the permission rows in MSysACEs, copied from the Tables container as Access does.

#include <algorithm>
#include <cctype>

#include "core/coding.h"
#include "core/database_rep.h"
#include "jet/create.h"
#include "jet/names.h"
#include "jet/table_writer.h"
#include "keys/column_key.h"
#include "keys/index_page.h"
#include "keys/sort_order.h"
#include "keys/text_key.h"
#include "write/clock.h"
#include "write/page_image.h"
#include "write/system_tables.h"
#include "write/table_def_writer.h"
#include "write/write_session.h"

namespace jet {

namespace write {
namespace {

constexpr int kMaxColumns = 255;
constexpr int32_t kNoRightsInherited = 983294;  // a container ACE new tables do not copy

Status Refuse(std::string message) { return Status::InvalidArgument(std::move(message)); }

// Column flags and extended flags of new user-table columns, as Access sets them.
Status MakeColumn(const NewColumn& design, FileFormat format, uint16_t lcid, uint8_t sort_version,
                  ColumnDef* c) {
  c->name = design.name;
  c->type_code = static_cast<uint8_t>(design.type);
  c->flags = kColumnFixed | kColumnUpdatable;
  switch (design.type) {
    case ColumnType::kBoolean:
    case ColumnType::kByte:
      c->length = 1;
      break;
    case ColumnType::kInt:
      c->length = 2;
      break;
    case ColumnType::kLong:
    case ColumnType::kFloat:
      c->length = 4;
      break;
    case ColumnType::kMoney:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      c->length = 8;
      break;
    case ColumnType::kGuid:
      c->length = 16;
      break;
    case ColumnType::kNumeric:
      if (design.precision < 1 || design.precision > 28 || design.scale > design.precision) {
        return Refuse("The decimal column \"" + design.name + "\" needs a precision of 1 to 28 " +
                      "and a scale no larger than it (it has " + std::to_string(design.precision) +
                      " and " + std::to_string(design.scale) + ").");
      }
      c->length = 17;
      c->precision = design.precision;
      c->scale = design.scale;
      break;
    case ColumnType::kBigInt:
      if (static_cast<uint8_t>(format) < static_cast<uint8_t>(FileFormat::kAce16)) {
        return Status::NotSupported("The column \"" + design.name +
                                    "\" is a Large Number, which only Access 2016 and later "
                                    "files can hold.");
      }
      c->length = 8;
      break;
    case ColumnType::kText: {
      const uint16_t chars = design.size == 0 ? 255 : design.size;
      if (chars > 255) {
        return Refuse("The text column \"" + design.name + "\" is declared with " +
                      std::to_string(chars) +
                      " characters; a text column holds at most 255 (use a memo column).");
      }
      c->length = static_cast<uint16_t>(2 * chars);
      c->flags = kColumnUpdatable;
      c->ext_flags = kColumnCompressedUnicode;
      c->sort_lcid = lcid;
      c->sort_version = sort_version;
      break;
    }
    case ColumnType::kMemo:
      c->flags = kColumnUpdatable;
      c->ext_flags = kColumnCompressedUnicode;
      c->sort_lcid = lcid;
      c->sort_version = sort_version;
      break;
    case ColumnType::kBinary: {
      // As Jet's BINARY: up to 510 bytes, 510 when no length is given.
      const uint16_t bytes = design.size == 0 ? 510 : design.size;
      if (bytes > 510) {
        return Refuse("The binary column \"" + design.name + "\" is declared with " +
                      std::to_string(bytes) + " bytes; at most 510 are allowed.");
      }
      c->length = bytes;
      c->flags = kColumnUpdatable;
      break;
    }
    case ColumnType::kOle:
      c->flags = kColumnUpdatable;
      break;
    default:
      return Status::NotSupported("The column \"" + design.name +
                                  "\" has a type new tables cannot have here.");
  }
  if (design.autonumber) {
    if (design.type != ColumnType::kLong) {
      return Refuse("The column \"" + design.name +
                    "\" is an AutoNumber, which must be a Long Integer column.");
    }
    c->flags |= kColumnAutoNumber;
  }
  return Status::OK();
}

// The catalogue's key for a name under a parent: what its unique ParentIdName index holds.
Status CatalogKey(int32_t parent, std::string_view name, keys::TextCollation collation,
                  std::vector<uint8_t>* key) {
  std::u16string units;
  if (!keys::Utf8ToUtf16(name, &units)) return Refuse("The name is not valid UTF-8 text.");
  key->clear();
  keys::AppendLongKey(parent, true, key);
  return keys::AppendTextKey(units, collation, true, key);
}

// Everything CreateTable needs to know before writing, gathered by the checks.
struct Plan {
  TableDef def;
  int32_t parent = 0;
  std::string owner;              // MSysDb's Owner: new objects' owner
  std::vector<std::string> sids;  // ACE rows to write: SID, with their rights
  std::vector<int32_t> rights;
};

Status ReadCatalogFacts(Database* db, Plan* plan) {
  // The administrator who owns MSysDb owns new objects too.
  std::shared_ptr<const TableDef> objects;
  JET_RETURN_IF_ERROR(db->GetTableAt(kCatalogPage, "MSysObjects", &objects));
  const ColumnDef* id = objects->FindColumn("Id");
  const ColumnDef* owner = objects->FindColumn("Owner");
  if (id == nullptr || owner == nullptr) {
    return Status::Corruption("The system catalogue lacks its Id or Owner column.");
  }
  std::unique_ptr<RowCursor> rows;
  JET_RETURN_IF_ERROR(db->NewCursor(objects, &rows));
  while (rows->Next()) {
    const Value& v = rows->value(id - objects->columns.data());
    if (v.kind() == ValueKind::kLong && v.as_int() == kMSysDbId) {
      plan->owner = std::string(rows->value(owner - objects->columns.data()).bytes());
    }
  }
  JET_RETURN_IF_ERROR(rows->status());

  // Access gives a new table one ACE per inheritable ACE of the Tables container.
  std::shared_ptr<const TableDef> aces;
  JET_RETURN_IF_ERROR(db->GetTable("MSysACEs", &aces));
  const ColumnDef* object = aces->FindColumn("ObjectId");
  const ColumnDef* sid = aces->FindColumn("SID");
  const ColumnDef* acm = aces->FindColumn("ACM");
  const ColumnDef* inherit = aces->FindColumn("FInheritable");
  if (!object || !sid || !acm || !inherit) {
    return Status::Corruption("The permissions table MSysACEs lacks one of its columns.");
  }
  JET_RETURN_IF_ERROR(db->NewCursor(aces, &rows));
  while (rows->Next()) {
    auto at = [&](const ColumnDef* c) -> const Value& {
      return rows->value(c - aces->columns.data());
    };
    if (at(object).as_int() != plan->parent || !at(inherit).as_bool()) continue;
    if (at(acm).as_int() == kNoRightsInherited) continue;
    plan->sids.emplace_back(at(sid).bytes());
    plan->rights.push_back(static_cast<int32_t>(at(acm).as_int()));
  }
  return rows->status();
}

Status CheckAndPlan(Database* db, const NewTable& design, Plan* plan) {
  Database::Rep* rep = RepOf(*db);
  JET_RETURN_IF_ERROR(rep->CheckOpen());
  if (rep->read_only) {
    return Refuse("The database was opened for reading only; tables cannot be created in it.");
  }
  if (rep->layout.jet3) {
    return Status::NotSupported("Access 97 databases can be read but not changed by this engine.");
  }
  JET_RETURN_IF_ERROR(ValidateAccessName(design.name, NameKind::kTable));
  if (design.columns.empty()) {
    return Refuse("The table \"" + design.name + "\" needs at least one column.");
  }
  if (design.columns.size() > kMaxColumns) {
    return Refuse("The table \"" + design.name + "\" has " + std::to_string(design.columns.size()) +
                  " columns; a table can have at most 255.");
  }

  // The catalogue's name index decides what counts as the same name: its keys fold
  // letter case (and more) the way Access compares names.
  std::shared_ptr<const TableDef> objects;
  JET_RETURN_IF_ERROR(db->GetTableAt(kCatalogPage, "MSysObjects", &objects));
  const ColumnDef* name_col = objects->FindColumn("Name");
  if (name_col == nullptr) return Status::Corruption("The system catalogue lacks its Name column.");
  const keys::SortOrder db_order{rep->info.sort_lcid, rep->info.sort_version};
  const keys::SortOrder name_order =
      keys::EffectiveSortOrder({name_col->sort_lcid, name_col->sort_version}, db_order);
  JET_RETURN_IF_ERROR(keys::CheckSortOrderWritable(name_order, false));
  const keys::TextCollation collation = *keys::CollationForWriting(name_order, false);

  plan->parent = rep->tables_container;
  std::u16string units;
  keys::Utf8ToUtf16(design.name, &units);
  const keys::TextKeyCheck check = keys::CheckTextKey(units, collation);
  if (!check.exact()) {
    return Status::InvalidArgument(
        "The table name \"" + design.name +
            "\" cannot be entered in the catalogue's name index exactly as Access would (" +
            check.Describe() + "); choose a name without that character.",
        kErrInvalidName);
  }
  std::vector<uint8_t> key, other;
  JET_RETURN_IF_ERROR(CatalogKey(plan->parent, design.name, collation, &key));
  for (const CatalogObject& o : rep->objects) {
    if (o.parent_id != plan->parent) continue;
    bool same = CompareNames(o.name, design.name) == 0;
    if (!same && CatalogKey(o.parent_id, o.name, collation, &other).ok()) same = other == key;
    if (same) {
      return Status::Constraint("A table or query named \"" + o.name +
                                    "\" already exists; the new table \"" + design.name +
                                    "\" needs another name.",
                                kErrNameTaken);
    }
  }

  // Columns: Access's name rules, no two alike (letter case ignored), valid types.
  const auto default_collation = keys::CollationForWriting(db_order, false);
  std::vector<std::vector<uint8_t>> column_keys;
  std::vector<std::string> lowered;
  TableDef& def = plan->def;
  def = TableDef();
  def.name = design.name;
  def.table_type = kTableTypeUser;
  for (const NewColumn& cs : design.columns) {
    JET_RETURN_IF_ERROR(ValidateAccessName(cs.name, NameKind::kColumn));
    std::string low = cs.name;
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<uint8_t> ck;
    std::u16string cu;
    bool keyed = default_collation && keys::Utf8ToUtf16(cs.name, &cu) &&
                 keys::AppendTextKey(cu, *default_collation, true, &ck).ok();
    for (size_t k = 0; k < lowered.size(); ++k) {
      if (lowered[k] == low || (keyed && !column_keys[k].empty() && column_keys[k] == ck)) {
        return Status::Constraint("The table \"" + design.name +
                                      "\" would have two columns named \"" + def.columns[k].name +
                                      "\" and \"" + cs.name + "\"; column names must differ.",
                                  kErrNameTaken);
      }
    }
    lowered.push_back(low);
    column_keys.push_back(keyed ? ck : std::vector<uint8_t>());
    ColumnDef c;
    JET_RETURN_IF_ERROR(MakeColumn(cs, rep->info.format, db_order.lcid, db_order.version, &c));
    def.columns.push_back(c);
  }
  LayOutColumns(&def);
  for (const ColumnDef& c : def.columns) {
    if (c.long_value()) def.long_value_maps.push_back(LongValueMaps{c.number, {}, {}});
  }

  if (!design.primary_key.empty()) {
    if (design.primary_key.size() > 10) return Refuse("A primary key can have at most 10 columns.");
    RealIndexDef r;
    for (const std::string& name : design.primary_key) {
      const ColumnDef* c = def.FindColumn(name);
      if (c == nullptr) {
        return Refuse("The primary key names the column \"" + name + "\", which the table \"" +
                      design.name + "\" does not have.");
      }
      if (c->long_value() || c->type() == ColumnType::kBoolean) {
        return Refuse("The column \"" + c->name + "\" cannot be part of a primary key.");
      }
      for (const IndexColumn& ic : r.columns) {
        if (ic.column_number == c->number) {
          return Refuse("The primary key names the column \"" + name + "\" twice.");
        }
      }
      r.columns.push_back(IndexColumn{c->number, true});
    }
    r.flags = 0x89;  // unique, required, as Access marks primary keys
    IndexDef x;
    x.name = "PrimaryKey";
    x.kind = IndexKind::kPrimaryKey;
    x.cascade_updates = 4;
    x.cascade_deletes = 4;
    def.real_indexes.push_back(r);
    def.indexes.push_back(x);
  }
  return ReadCatalogFacts(db, plan);
}

// Pages kept free beside a new table's own for the catalogue rows that name it (data pages,
// index splits, usage map bitmaps), so a table is never left half made at the size limit.
constexpr uint32_t kCatalogRowPages = 256;

// Writes the definition, its usage maps and index roots on fresh pages.
Status WritePages(Database::Rep* rep, Plan* plan) {
  WriteSession* session = nullptr;
  JET_RETURN_IF_ERROR(WriteSession::For(rep, &session));
  WriteSession::Guard guard(session);
  JET_RETURN_IF_ERROR(guard.status());
  PageSpace* space = session->space();
  const Layout& l = rep->layout;
  const uint32_t ps = l.page_size;
  TableDef& def = plan->def;

  const size_t map_rows = 2 + def.real_indexes.size() + 2 * def.long_value_maps.size();
  const size_t rows_per_holder =
      std::min<size_t>(255, (ps - l.data_slots) / (kInlineMapRowSize + 2));
  const size_t holders = (map_rows + rows_per_holder - 1) / rows_per_holder;

  // The definition's length does not depend on page numbers: size it first.
  std::string probe;
  const TableDefStyle style{rep->info.sort_lcid, rep->info.sort_version};
  JET_RETURN_IF_ERROR(EncodeTableDef(def, l, style, &probe));
  const uint32_t tdef_count = TableDefPageCount(probe.size(), ps);

  // Room for the table's pages and the catalogue rows that name it, or it is not begun.
  if (!space->HasRoom(static_cast<uint32_t>(tdef_count + holders + def.real_indexes.size()) +
                      kCatalogRowPages)) {
    return space->Full("The table '" + def.name + "' was not created");
  }
  std::vector<uint32_t> tdef_pages(tdef_count), holder_pages(holders),
      roots(def.real_indexes.size());
  for (auto* list : {&tdef_pages, &holder_pages, &roots}) {
    for (uint32_t& p : *list) JET_RETURN_IF_ERROR(space->AllocatePage(RowRef{}, &p));
  }
  def.tdef_page = tdef_pages[0];

  std::vector<std::vector<std::string>> holder_rows(holders);
  size_t next_row = 0;
  auto add_map = [&](uint32_t start, std::vector<uint32_t> pages, RowRef* ref) -> Status {
    const size_t h = next_row / rows_per_holder;
    std::string row;
    JET_RETURN_IF_ERROR(InlineMapRow(start, pages, &row));
    holder_rows[h].push_back(row);
    *ref = RowRef{holder_pages[h], static_cast<uint8_t>(holder_rows[h].size() - 1)};
    ++next_row;
    return Status::OK();
  };
  JET_RETURN_IF_ERROR(add_map(0, {}, &def.owned_pages));
  JET_RETURN_IF_ERROR(add_map(0, {}, &def.free_space_pages));
  for (size_t k = 0; k < def.real_indexes.size(); ++k) {
    RealIndexDef& r = def.real_indexes[k];
    r.root_page = roots[k];
    JET_RETURN_IF_ERROR(add_map(roots[k], {roots[k]}, &r.usage_map));
  }
  for (LongValueMaps& m : def.long_value_maps) {
    JET_RETURN_IF_ERROR(add_map(0, {}, &m.owned));
    JET_RETURN_IF_ERROR(add_map(0, {}, &m.free_space));
  }

  for (uint32_t root : roots) {
    std::vector<uint8_t> leaf = keys::EmptyIndexPage(def.tdef_page, ps);
    JET_RETURN_IF_ERROR(space->WritePage(root, reinterpret_cast<const char*>(leaf.data())));
  }
  for (size_t h = 0; h < holders; ++h) {
    std::string page;
    JET_RETURN_IF_ERROR(DataPageImage(0, holder_rows[h], ps, &page));
    JET_RETURN_IF_ERROR(space->WritePage(holder_pages[h], page.data()));
  }
  std::string bytes;
  JET_RETURN_IF_ERROR(EncodeTableDef(def, l, style, &bytes));
  std::vector<std::string> images;
  JET_RETURN_IF_ERROR(SplitTableDef(bytes, tdef_pages, ps, &images));
  // Continuation pages first, so the first page never points at an unwritten one.
  for (size_t k = images.size(); k-- > 0;) {
    JET_RETURN_IF_ERROR(space->WritePage(tdef_pages[k], images[k].data()));
  }
  return space->Sync();
}

Status AddCatalogRows(Database* db, const Plan& plan) {
  const double now = AccessDateNow(RepOf(*db)->env);
  std::unique_ptr<TableWriter> writer;
  JET_RETURN_IF_ERROR(TableWriter::Open(db, "MSysObjects", &writer));
  std::vector<Value> row(writer->table().columns.size());
  auto set = [&](const char* column, Value v) {
    const ColumnDef* c = writer->table().FindColumn(column);
    if (c != nullptr) row[c - writer->table().columns.data()] = v;
  };
  set("Id", Value::Integer(ValueKind::kLong, static_cast<int32_t>(plan.def.tdef_page)));
  set("ParentId", Value::Integer(ValueKind::kLong, plan.parent));
  set("Name", Value::Bytes(ValueKind::kText, plan.def.name));
  set("Type", Value::Integer(ValueKind::kInt, kObjectTable));
  set("DateCreate", Value::Real(ValueKind::kDateTime, now));
  set("DateUpdate", Value::Real(ValueKind::kDateTime, now));
  if (!plan.owner.empty()) set("Owner", Value::Bytes(ValueKind::kBinary, plan.owner));
  set("Flags", Value::Integer(ValueKind::kLong, 0));
  JET_RETURN_IF_ERROR(writer->Insert(row));

  JET_RETURN_IF_ERROR(TableWriter::Open(db, "MSysACEs", &writer));
  for (size_t k = 0; k < plan.sids.size(); ++k) {
    row.assign(writer->table().columns.size(), Value());
    set("ObjectId", Value::Integer(ValueKind::kLong, static_cast<int32_t>(plan.def.tdef_page)));
    set("SID", Value::Bytes(ValueKind::kBinary, plan.sids[k]));
    set("ACM", Value::Integer(ValueKind::kLong, plan.rights[k]));
    set("FInheritable", Value::Boolean(false));
    JET_RETURN_IF_ERROR(writer->Insert(row));
  }
  return Status::OK();
}

}  // namespace
}  // namespace write

Status CreateTable(Database* db, const NewTable& design) {
  if (db == nullptr) return Status::InvalidArgument("No database was given to create a table in.");
  write::Plan plan;
  JET_RETURN_IF_ERROR(write::CheckAndPlan(db, design, &plan));
  Database::Rep* rep = RepOf(*db);
  JET_RETURN_IF_ERROR(write::WritePages(rep, &plan));
  Status s = write::AddCatalogRows(db, plan);
  // The catalogue changed (or may have): read it again either way.
  rep->table_defs.clear();
  Status reload = rep->LoadCatalog();
  JET_RETURN_IF_ERROR(s);
  return reload;
}

}  // namespace jet
