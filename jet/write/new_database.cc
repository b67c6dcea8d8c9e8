// Copyright 2026 Harrowfen. All rights reserved.

#include "write/new_database.h"

#include <cstring>
#include <memory>

#include "core/coding.h"
#include "core/header.h"
#include "core/layout.h"
#include "crypto/open_codec.h"
#include "crypto/password.h"
#include "crypto/secret.h"
#include "keys/column_key.h"
#include "keys/index_tree.h"
#include "keys/sort_order.h"
#include "keys/text_key.h"
#include "write/clock.h"
#include "write/page_image.h"
#include "write/row_encoder.h"
#include "write/system_tables.h"
#include "write/table_def_writer.h"

namespace jet {

namespace write {

namespace {

// Per-format facts of a fresh database. The security ids in MSysACEs and MSysObjects.Owner
// are stored scrambled per file, by a rule not known here, so each set is taken whole
// from one engine-made file together with the header fields it may depend on (the
// creation date and the word at 0x6A).
struct FormatFacts {
  // BuildHeader writes this byte at offset 0x14 and also casts it to FileFormat to pick the header
  // mask. Jet4Facts gives 0x01 and AceFacts gives 0x03.
  uint8_t version;
  const char* engine_name;
  // The lcid and sort_version together pick the collation used to key catalogue names. They are
  // written at header offsets 0x6E and 0x71 and passed into NewSystemTables and TableDefStyle, so
  // keys and table definitions name the same sort order.
  uint16_t sort_lcid;
  uint8_t sort_version;
  // BuildHeader copies these bytes to offset 0x72 and also reads them as a double to derive the
  // password mask, so the masked password bytes depend on them.
  uint8_t header_date[8];  // creation date double
  uint8_t word_6a[4];
  std::string db_owner;   // owner of MSysDb, the administrator
  std::string obj_owner;  // owner of containers and system tables
  std::string group_a;    // the id with inheritable 983294 rights on containers
  std::string group_b;    // the id with full rights on containers
};

FormatFacts Jet4Facts() {
  // From a database made by the Jet 4 engine through ADOX.
  return FormatFacts{0x01,
                     "Standard Jet DB",
                     1033,
                     0,
                     {0x3E, 0x85, 0xD3, 0x3B, 0x3E, 0xAB, 0xE4, 0x40},
                     {0x1C, 0x26, 0x00, 0x00},
                     std::string("\x64\x8B", 2),
                     std::string("\x65\x89", 2),
                     std::string("\x65\x8E", 2),
                     std::string("\x65\x8B", 2)};
}

FormatFacts AceFacts() {
  // From an empty Access 2010 database: format ACE 14 with the "General" sort order,
  // what Access 2010 and later give a new .accdb.
  return FormatFacts{0x03,
                     "Standard ACE DB",
                     1033,
                     1,
                     {0x06, 0x88, 0x20, 0xE2, 0xB7, 0xD7, 0xE3, 0x40},
                     {0xA6, 0x11, 0x00, 0x00},
                     std::string("\x43\x5B", 2),
                     std::string("\x42\x59", 2),
                     std::string("\x42\x5E", 2),
                     std::string("\x42\x5B", 2)};
}

// Stored in the eighth catalogue column of every catalogue row, containers and MSysDb included.
// Cast to int32_t it becomes the negative Long with the same 32 bits.
constexpr uint32_t kObjectFlagSystemTable = 0x80000000u;

// One catalogue row before encoding. Its id and parent also build the by-id key and the
// by-parent-then-name key.
struct CatalogRow {
  int32_t id;
  int32_t parent;
  std::string name;
  int16_t type;
  std::string owner;  // empty: Null
};

// One permission row before encoding. Its object is the catalogue id it applies to and is the only
// value keyed by the permission table's index.
struct AceRow {
  int32_t object;
  std::string sid;
  int32_t acm;
  bool inheritable;
};

// Header page: fixed part, masked region (filled plain, then masked), password.
Status BuildHeader(const FormatFacts& f, const std::u16string& password, uint32_t page_size,
                   std::string* page) {
  // Every byte not set below stays zero until the mask is toggled.
  page->assign(page_size, '\0');
  char* p = page->data();
  p[1] = 0x01;
  std::memcpy(p + 4, f.engine_name, std::strlen(f.engine_name));
  p[0x14] = static_cast<char>(f.version);
  static const uint8_t kConstant18[] = {0, 1, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0,
                                        3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
  std::memcpy(p + 0x18, kConstant18, sizeof kConstant18);
  Put16(p + 0x3C, 1252);
  std::memcpy(p + 0x6A, f.word_6a, 4);
  Put16(p + 0x6E, f.sort_lcid);
  p[0x71] = static_cast<char>(f.sort_version);
  std::memcpy(p + 0x72, f.header_date, 8);
  double date;
  std::memcpy(&date, f.header_date, 8);
  uint8_t mask[4];
  PasswordMask(date, mask);
  // The 40 bytes hold 20 UTF-16 units, low byte first, and units past the password's end are zero.
  // For example, with password "ab", k=0 gives 'a', k=1 gives 0, k=2 gives 'b', and k=3 onward
  // give 0, each XORed with mask[k % 4].
  for (size_t k = 0; k < 40; ++k) {
    const size_t unit = k / 2;
    uint8_t plain = 0;
    if (unit < password.size()) {
      plain = static_cast<uint8_t>(k % 2 == 0 ? password[unit] & 0xFF : password[unit] >> 8);
    }
    p[0x42 + k] = static_cast<char>(plain ^ mask[k % 4]);
  }
  static const uint8_t kConstant98[] = {0x54, 0x06, 0x00, 0x00, 0x34, 0x2E, 0x30, 0x00};
  std::memcpy(p + 0x98, kConstant98, sizeof kConstant98);
  // The per-user area as the engine leaves it after the last user closed the file.
  p[0xE00] = 0x01;
  p[0xE01] = 0x01;
  for (uint32_t k = 0xE02; k + 1 < page_size; k += 2) p[k + 1] = 0x01;
  // Masking comes last, over fields already written plain, so the toggle turns the plain page into
  // its stored form. Version 0x03 selects the ACE mask and anything else the Jet 4 mask.
  ToggleHeaderMask(
      IsAce(static_cast<FileFormat>(f.version)) ? FileFormat::kAce14 : FileFormat::kJet4, p);
  return Status::OK();
}

// Leaves *units empty when there is no password and for ACE. For Jet 4 it returns the UTF-16 units
// that BuildHeader masks into the header.
Status CheckPassword(const NewDatabaseOptions& o, std::u16string* units) {
  units->clear();
  if (o.password.empty()) return Status::OK();
  if (!keys::Utf8ToUtf16(o.password, units)) {
    return Status::InvalidArgument("The database password is not valid UTF-8 text.");
  }
  if (IsAce(o.format)) {
    // The password encrypts the pages (see EncryptNewFile); the header keeps none.
    const size_t n = units->size();
    // The units are wiped before the length check, so the error return leaves no decoded copy
    // behind either.
    crypto::Wipe(units->data(), n * sizeof(char16_t));
    units->clear();
    if (n > crypto::kMaxPasswordUnits) {
      return Status::InvalidArgument("A password may have at most " +
                                     std::to_string(crypto::kMaxPasswordUnits) +
                                     " characters; this one has " + std::to_string(n) + ".");
    }
    return Status::OK();
  }
  // Twenty units is exactly the 40-byte region BuildHeader fills.
  if (units->size() > 20) {
    return Status::InvalidArgument(
        "A database password may have at most 20 characters; this one has " +
        std::to_string(units->size()) + ".");
  }
  for (char16_t u : *units) {
    // A NUL unit could not be told apart from the zero units that pad the header region.
    if (u == 0) return Status::InvalidArgument("A database password cannot hold a NUL character.");
  }
  return Status::OK();
}

}  // namespace

// Builds the whole file in memory, in this page order: page 0 is the header, page 1 the global
// map, then one definition page per system table, the holder page of usage-map rows, one data page
// each for catalogue and permission rows, then index pages. Nothing touches the disk here.
Status BuildNewDatabase(const NewDatabaseOptions& o, double now, std::string* file) {
  if (o.format != FileFormat::kJet4 && o.format != FileFormat::kAce14) {
    return Status::NotSupported(std::string("New databases are made as Jet 4 (.mdb) or ACE "
                                            "(.accdb) files, not as ") +
                                FileFormatName(o.format) + ".");
  }
  std::u16string password;
  JET_RETURN_IF_ERROR(CheckPassword(o, &password));
  const bool ace = IsAce(o.format);
  const FormatFacts f = ace ? AceFacts() : Jet4Facts();
  const Layout layout = Layout::For(o.format);
  const uint32_t ps = layout.page_size;
  auto collation = keys::CollationForWriting(keys::SortOrder{f.sort_lcid, f.sort_version}, false);
  // The same collation keys every catalogue name below, so without it no text key can be built.
  if (!collation) return Status::NotSupported("The sort order for new files has no key table.");

  std::vector<TableDef> tables = NewSystemTables(ace, f.sort_lcid, f.sort_version);
  // Numbering starts at 2 because pages 0 and 1 are the header and global map. For example, five
  // tables take pages 2–6, the holder page is 7, and the data pages are 8 and 9.
  uint32_t next_page = 2;
  for (TableDef& t : tables) t.tdef_page = next_page++;  // each fits on one page
  const uint32_t holder_page = next_page++;
  const uint32_t objects_data = next_page++;
  const uint32_t aces_data = next_page++;
  // The code relies on the catalogue coming first and the permission table second. The encoders
  // and the t == 0 and t == 1 choices below depend on that order.
  TableDef& objects = tables[0];
  TableDef& aces = tables[1];

  // Usage-map rows on the holder page: owned, free space, each Memo/OLE column's pair,
  // then one per index.
  std::vector<std::string> holder_rows;
  Status map_status;
  // Each call appends one inline-map row and returns a RowRef whose row is its position on the
  // holder page. A failure is kept in map_status and checked once after every call, because the
  // lambda returns a RowRef.
  auto add_map = [&](std::vector<uint32_t> pages) -> RowRef {
    std::string row;
    Status s = InlineMapRow(0, pages, &row);
    if (!s.ok()) map_status = s;
    holder_rows.push_back(row);
    return RowRef{holder_page, static_cast<uint8_t>(holder_rows.size() - 1)};
  };

  // Catalogue and permission rows.
  std::vector<CatalogRow> catalog = {
      {kTablesContainerId, kRootId, "Tables", kObjectContainer, f.obj_owner},
      {kDatabasesContainerId, kRootId, "Databases", kObjectContainer, f.obj_owner},
      {kRelationshipsContainerId, kRootId, "Relationships", kObjectContainer, f.obj_owner},
      {kMSysDbId, kDatabasesContainerId, "MSysDb", kObjectDatabase, f.db_owner},
  };
  for (const TableDef& t : tables) {
    // A table of user type gets a Null owner; the others get obj_owner.
    const bool access_table = t.table_type == kTableTypeUser;  // MSysComplexColumns
    // A table's catalogue id is its definition page number, the same value later used as its data
    // pages' owner.
    catalog.push_back({static_cast<int32_t>(t.tdef_page), kTablesContainerId, t.name, kObjectTable,
                       access_table ? std::string() : f.obj_owner});
  }
  const std::string& own = f.db_owner;
  std::vector<AceRow> ace_rows = {
      {2, own, 393216, false},
      {3, own, 393216, false},
      {4, own, 393216, false},
      {5, own, 917504, false},
      {kTablesContainerId, f.group_a, 983294, true},
      {kTablesContainerId, own, 393217, false},
      {kRelationshipsContainerId, f.group_a, 983294, true},
      {kRelationshipsContainerId, own, 393217, false},
      {kDatabasesContainerId, own, 393216, false},
      {kMSysDbId, own, 393230, false},
      {kMSysDbId, f.group_b, 14, false},
      {4, f.group_b, 20, false},
      {5, f.group_b, 20, false},
      {2, f.group_b, 20, false},
      {kTablesContainerId, f.group_b, 1048319, true},
      {kRelationshipsContainerId, f.group_b, 1048575, true},
  };
  if (ace) {
    // In ACE files tables[4] is taken as the table needing two extra permission rows, keyed by its
    // definition page as catalogue id.
    const int32_t complex_id = static_cast<int32_t>(tables[4].tdef_page);
    ace_rows.push_back({complex_id, own, 393216, false});
    ace_rows.push_back({complex_id, f.group_b, 20, false});
  }

  // Encode rows (as the table writer does) and their index entries.
  RowEncoder object_encoder(&objects, layout);
  RowEncoder ace_encoder(&aces, layout);
  std::vector<std::string> object_rows, ace_row_bytes;
  // These vectors are read through RealIndexDef::number below. Catalogue index 0 is keyed by
  // parent then name and index 1 by id; the permission table's single index is keyed by object.
  std::vector<std::vector<keys::IndexEntry>> object_entries(2), ace_entries(1);
  for (size_t k = 0; k < catalog.size(); ++k) {
    const CatalogRow& c = catalog[k];
    std::vector<Value> v(objects.columns.size());
    v[0] = Value::Integer(ValueKind::kLong, c.id);
    v[1] = Value::Integer(ValueKind::kLong, c.parent);
    v[2] = Value::Bytes(ValueKind::kText, c.name);
    v[3] = Value::Integer(ValueKind::kInt, c.type);
    v[4] = Value::Real(ValueKind::kDateTime, now);
    v[5] = Value::Real(ValueKind::kDateTime, now);
    if (!c.owner.empty()) v[6] = Value::Bytes(ValueKind::kBinary, c.owner);
    v[7] = Value::Integer(ValueKind::kLong, static_cast<int32_t>(kObjectFlagSystemTable));
    std::string row;
    // One encoder serves every row, and SetValues replaces the previous row's values before each
    // Build.
    JET_RETURN_IF_ERROR(object_encoder.SetValues(v));
    JET_RETURN_IF_ERROR(object_encoder.Build(&row));
    object_rows.push_back(row);
    std::u16string name16;
    keys::Utf8ToUtf16(c.name, &name16);
    keys::IndexEntry by_name, by_id;
    keys::AppendLongKey(c.parent, true, &by_name.key);
    JET_RETURN_IF_ERROR(keys::AppendTextKey(name16, *collation, true, &by_name.key));
    keys::AppendLongKey(c.id, true, &by_id.key);
    for (auto* e : {&by_name, &by_id}) {
      e->data_page = objects_data;
      // Row k is given slot k of the single data page because DataPageImage later receives the
      // rows in this same order.
      e->data_row = static_cast<uint8_t>(k);
    }
    object_entries[0].push_back(by_name);
    object_entries[1].push_back(by_id);
  }
  for (size_t k = 0; k < ace_rows.size(); ++k) {
    const AceRow& a = ace_rows[k];
    std::vector<Value> v(aces.columns.size());
    v[0] = Value::Integer(ValueKind::kLong, a.object);
    v[1] = Value::Bytes(ValueKind::kBinary, a.sid);
    v[2] = Value::Integer(ValueKind::kLong, a.acm);
    v[3] = Value::Boolean(a.inheritable);
    std::string row;
    JET_RETURN_IF_ERROR(ace_encoder.SetValues(v));
    JET_RETURN_IF_ERROR(ace_encoder.Build(&row));
    ace_row_bytes.push_back(row);
    keys::IndexEntry e;
    keys::AppendLongKey(a.object, true, &e.key);
    e.data_page = aces_data;
    e.data_row = static_cast<uint8_t>(k);
    ace_entries[0].push_back(e);
  }
  // Row counts are set before EncodeTableDef writes the definitions.
  objects.row_count = static_cast<uint32_t>(object_rows.size());
  aces.row_count = static_cast<uint32_t>(ace_row_bytes.size());

  // Index pages, numbered after the data pages.
  std::vector<std::pair<uint32_t, std::string>> index_pages;
  for (size_t t = 0; t < tables.size(); ++t) {
    TableDef& def = tables[t];
    // Only the catalogue and the permission table list a data page. Every other table gets empty
    // owned and free-space map rows.
    def.owned_pages = add_map(t == 0   ? std::vector<uint32_t>{objects_data}
                              : t == 1 ? std::vector<uint32_t>{aces_data}
                                       : std::vector<uint32_t>{});
    def.free_space_pages = add_map(t == 0   ? std::vector<uint32_t>{objects_data}
                                   : t == 1 ? std::vector<uint32_t>{aces_data}
                                            : std::vector<uint32_t>{});
    for (LongValueMaps& m : def.long_value_maps) {
      m.owned = add_map({});
      m.free_space = add_map({});
    }
    for (RealIndexDef& r : def.real_indexes) {
      std::vector<keys::IndexEntry> entries;
      if (t == 0) entries = object_entries[r.number];
      if (t == 1) entries = ace_entries[r.number];
      // Entries are sorted first, and both the distinct-key count and the tree plan work from that
      // order.
      keys::SortIndexEntries(&entries);
      r.unique_count = keys::CountDistinctKeys(entries);
      std::vector<uint32_t> numbers;
      std::vector<std::vector<uint8_t>> images;
      // An index with no entries still gets one empty page to serve as its root.
      if (entries.empty()) {
        numbers.push_back(next_page++);
        images.push_back(keys::EmptyIndexPage(def.tdef_page, ps));
        r.root_page = numbers[0];
      } else {
        keys::IndexTreePlan plan;
        JET_RETURN_IF_ERROR(keys::PlanIndexTree(entries, ps, &plan));
        // Page numbers are handed out in plan order, so numbers[k] belongs to plan.pages[k] and
        // the root is numbers[plan.root].
        for (size_t k = 0; k < plan.pages.size(); ++k) numbers.push_back(next_page++);
        JET_RETURN_IF_ERROR(keys::RenderIndexTree(plan, numbers, def.tdef_page, ps, &images));
        r.root_page = numbers[plan.root];
      }
      for (size_t k = 0; k < numbers.size(); ++k) {
        index_pages.emplace_back(numbers[k], std::string(images[k].begin(), images[k].end()));
      }
      // This index's usage map lists exactly the pages just numbered for it.
      r.usage_map = add_map(numbers);
    }
  }
  // Any InlineMapRow failure from add_map is reported only here, after all rows are built.
  JET_RETURN_IF_ERROR(map_status);
  // The global map on page 1 covers kInlineMapPages pages, so the whole file must fall within that
  // range.
  if (next_page > kInlineMapPages) return Status::InvalidArgument("The new database is too big.");

  std::vector<std::string> pages(next_page);
  JET_RETURN_IF_ERROR(BuildHeader(f, password, ps, &pages[0]));
  {
    std::vector<uint32_t> free_pages;
    // Every number from the file's end up to the map's limit goes into the global map row. For
    // example, a 20-page file lists pages 20 onward.
    for (uint32_t p = next_page; p < kInlineMapPages; ++p) free_pages.push_back(p);
    std::string global, released(kInlineMapRowSize, '\0');
    JET_RETURN_IF_ERROR(InlineMapRow(0, free_pages, &global));
    // The second row stays all zeros at its fixed size.
    JET_RETURN_IF_ERROR(DataPageImage(1, {global, released}, ps, &pages[1]));
  }
  const TableDefStyle style{f.sort_lcid, f.sort_version};
  for (const TableDef& def : tables) {
    std::string bytes;
    JET_RETURN_IF_ERROR(EncodeTableDef(def, layout, style, &bytes));
    std::vector<std::string> images;
    JET_RETURN_IF_ERROR(SplitTableDef(bytes, {def.tdef_page}, ps, &images));
    // Only the definition's own page number is passed, so each encoded definition must split into
    // one page.
    pages[def.tdef_page] = images[0];
  }
  // The holder page's owner is 0, while data pages name their table's definition page.
  JET_RETURN_IF_ERROR(DataPageImage(0, holder_rows, ps, &pages[holder_page]));
  JET_RETURN_IF_ERROR(DataPageImage(objects.tdef_page, object_rows, ps, &pages[objects_data]));
  JET_RETURN_IF_ERROR(DataPageImage(aces.tdef_page, ace_row_bytes, ps, &pages[aces_data]));
  for (auto& [number, image] : index_pages) pages[number] = std::move(image);

  file->clear();
  // A page number that no step filled is still empty and fails this size check.
  for (const auto& p : pages) {
    if (p.size() != ps) return Status::InvalidArgument("A page of the new database was not built.");
    *file += p;
  }
  // The header holds no password for ACE; instead the finished bytes go through EncryptNewFile
  // with the UTF-8 password.
  if (ace && !o.password.empty()) return crypto::EncryptNewFile(o.password, file);
  return Status::OK();
}

}  // namespace write

// The whole capacity is wiped, not just the size, so spare buffer bytes that once held longer text
// are cleared too.
NewDatabaseOptions::~NewDatabaseOptions() { crypto::Wipe(password.data(), password.capacity()); }

// Extensions match case-insensitively for ASCII letters only. For example, "Report.MDB" gives Jet
// 4, while "x.accdb.bak" is refused.
Status FormatForPath(const std::string& path, FileFormat* format) {
  auto ends_with = [&](const char* ext) {
    const size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t k = 0; k < n; ++k) {
      char c = path[path.size() - n + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != ext[k]) return false;
    }
    return true;
  };
  if (ends_with(".mdb")) {
    *format = FileFormat::kJet4;
  } else if (ends_with(".accdb")) {
    *format = FileFormat::kAce14;
  } else {
    return Status::InvalidArgument("A new database needs the extension .mdb or .accdb: " + path);
  }
  return Status::OK();
}

Status CreateDatabase(const std::string& path, const NewDatabaseOptions& options) {
  Env* env = options.env ? options.env : Env::Default();
  // A zero in options.now means the time is taken from the environment's clock.
  const double now = options.now != 0 ? options.now : write::AccessDateNow(env);
  std::string bytes;
  // The file is built fully before any disk access, so bad options fail without touching the path.
  JET_RETURN_IF_ERROR(write::BuildNewDatabase(options, now, &bytes));
  if (env->FileExists(path)) {
    return Status::IOError("The file " + path +
                           " already exists; a new database is never "
                           "written over an existing file.");
  }
  FileOptions fo;
  fo.writable = true;
  fo.create = true;
  std::unique_ptr<File> file;
  JET_RETURN_IF_ERROR(env->OpenFile(path, fo, &file));
  Status s = file->Write(0, bytes);
  if (s.ok()) s = file->Sync();
  // The file is closed first, and the path is deleted after a failed write or sync.
  file.reset();
  if (!s.ok()) env->DeleteFile(path);
  return s;
}

}  // namespace jet
