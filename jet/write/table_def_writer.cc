// Copyright 2026 Harrowfen. All rights reserved.

#include "write/table_def_writer.h"

#include <algorithm>

#include "core/coding.h"
#include "keys/text_key.h"

namespace jet::write {

namespace {

// The same value is written at offset 12 of the header, at the start of each column descriptor and
// at the start of each logical index entry.
constexpr uint32_t kTableDefMagic = 1625;  // in the header, descriptors and logical indexes
constexpr uint32_t kRealIndexMagic = 1923;
// Each real index entry has exactly this many column slots, each a 16-bit column number and an
// order byte; unused slots are filled, not left out.
constexpr int kIndexColumnSlots = 10;

void Append8(std::string* s, uint8_t v) { s->push_back(static_cast<char>(v)); }
void Append16(std::string* s, uint16_t v) {
  char b[2];
  Put16(b, v);
  s->append(b, 2);
}
void Append32(std::string* s, uint32_t v) {
  char b[4];
  Put32(b, v);
  s->append(b, 4);
}
// Four bytes: the row byte first, then the page as a 24-bit number, the same order the header's
// usage-map fields use below.
void AppendRef(std::string* s, RowRef ref) {
  Append8(s, ref.row);
  char b[3];
  Put24(b, ref.page);
  s->append(b, 3);
}

// Stores a 16-bit byte length, then the UTF-16 units; a name in the BMP of 40,000 characters needs
// 80,000 bytes and is refused.
Status AppendName(std::string* s, const std::string& name, const char* what) {
  std::u16string units;
  if (!keys::Utf8ToUtf16(name, &units)) {
    return Status::InvalidArgument(std::string("The ") + what + " name \"" + name +
                                   "\" is not valid UTF-8 text.");
  }
  if (units.size() * 2 > 0xFFFF) {
    return Status::InvalidArgument(std::string("The ") + what + " name is too long to store.");
  }
  Append16(s, static_cast<uint16_t>(units.size() * 2));
  for (char16_t u : units) Append16(s, static_cast<uint16_t>(u));
  return Status::OK();
}

// Every switch branch writes exactly four bytes, so each descriptor has the same size whatever the
// column type.
void AppendColumn(std::string* s, const ColumnDef& c, const TableDefStyle& style) {
  Append8(s, c.type_code);
  Append32(s, kTableDefMagic);
  Append16(s, c.number);
  Append16(s, c.var_index);
  Append16(s, c.number);
  switch (c.type()) {
    case ColumnType::kText:
    case ColumnType::kMemo:
      Append16(s, c.sort_lcid);
      Append8(s, 0);
      Append8(s, c.sort_version);
      break;
    case ColumnType::kNumeric:
      Append8(s, c.precision);
      Append8(s, c.scale);
      Append16(s, 0);
      break;
    case ColumnType::kComplex:
      Append32(s, c.complex_id);
      break;
    default:
      Append16(s, style.default_lcid);
      Append8(s, 0);
      Append8(s, style.default_sort_version);
      break;
  }
  Append8(s, c.flags);
  Append8(s, c.ext_flags);
  Append32(s, 0);
  Append16(s, c.fixed() ? c.fixed_offset : 0);
  Append16(s, c.length);
}

}  // namespace

// Builds the definition in order: header, real-index statistics, column descriptors, column names,
// real-index entries, logical indexes, index names, long-value map list, terminator. Only then is
// the total length written into the header.
Status EncodeTableDef(const TableDef& def, const Layout& l, const TableDefStyle& style,
                      std::string* bytes) {
  if (l.jet3) {
    return Status::InvalidArgument("Table definitions are written for Jet 4 and ACE files only.");
  }
  // The column count is a 16-bit header field, so a larger count could not be recorded.
  if (def.columns.size() > 0xFFFF || def.real_indexes.size() > 1024 || def.indexes.size() > 1024) {
    return Status::InvalidArgument("The table definition has more columns or indexes than fit.");
  }
  std::string& s = *bytes;
  s.assign(l.tdef_header_size, '\0');
  s[0] = static_cast<char>(kPageTableDef);
  s[1] = 0x01;
  Put32(&s[12], kTableDefMagic);
  Put32(&s[l.tdef_row_count], def.row_count);
  Put32(&s[l.tdef_autonumber], def.last_autonumber);
  s[24] = 0x01;  // Access needs this for AutoNumbers to work
  if (l.tdef_complex_autonumber) Put32(&s[l.tdef_complex_autonumber], def.last_complex_autonumber);
  s[l.tdef_table_type] = static_cast<char>(def.table_type);
  Put16(&s[l.tdef_max_cols], def.max_cols);
  Put16(&s[l.tdef_num_var_cols], def.num_var_cols);
  Put16(&s[l.tdef_num_cols], static_cast<uint16_t>(def.columns.size()));
  Put32(&s[l.tdef_num_indexes], static_cast<uint32_t>(def.indexes.size()));
  Put32(&s[l.tdef_num_real_indexes], static_cast<uint32_t>(def.real_indexes.size()));
  // Each page reference is stored as the row byte followed by the 24-bit page.
  Put24(&s[l.tdef_owned_pages + 1], def.owned_pages.page);
  s[l.tdef_owned_pages] = static_cast<char>(def.owned_pages.row);
  Put24(&s[l.tdef_free_pages + 1], def.free_space_pages.page);
  s[l.tdef_free_pages] = static_cast<char>(def.free_space_pages.row);

  // There are 12 bytes per real index, in real_indexes order; the index entries later in the
  // definition follow the same order.
  for (const RealIndexDef& r : def.real_indexes) {
    Append32(&s, r.stat_unknown);
    Append32(&s, r.unique_count);
    Append32(&s, 0);
  }

  std::vector<const ColumnDef*> stored;
  for (const ColumnDef& c : def.columns) stored.push_back(&c);
  // Descriptors and names are both emitted from this one sorted list, so the nth name belongs to
  // the nth descriptor; a stable sort keeps equal orders in their given sequence.
  std::stable_sort(stored.begin(), stored.end(),
                   [](const ColumnDef* a, const ColumnDef* b) { return a->order < b->order; });
  for (const ColumnDef* c : stored) AppendColumn(&s, *c, style);
  for (const ColumnDef* c : stored) JET_RETURN_IF_ERROR(AppendName(&s, c->name, "column"));

  for (const RealIndexDef& r : def.real_indexes) {
    if (r.columns.size() > kIndexColumnSlots) {
      return Status::InvalidArgument("An index can hold at most 10 columns.");
    }
    Append32(&s, kRealIndexMagic);
    for (int k = 0; k < kIndexColumnSlots; ++k) {
      if (k < static_cast<int>(r.columns.size())) {
        Append16(&s, r.columns[k].column_number);
        Append8(&s, r.columns[k].ascending ? 0x01 : 0x00);
      } else {
        // 0xFFFF marks an empty slot, so an index on 3 columns writes 3 real slots and 7 of these.
        Append16(&s, 0xFFFF);
        Append8(&s, 0);
      }
    }
    AppendRef(&s, r.usage_map);
    Append32(&s, r.root_page);
    Append32(&s, 0);
    Append8(&s, r.flags);
    // This padding completes a 52-byte entry: 4 + 30 slot bytes + 4 + 4 + 4 + 1 + 5.
    s.append(5, '\0');
  }

  std::vector<const IndexDef*> logical;
  for (const IndexDef& x : def.indexes) logical.push_back(&x);
  std::stable_sort(logical.begin(), logical.end(),
                   [](const IndexDef* a, const IndexDef* b) { return a->number < b->number; });
  for (const IndexDef* x : logical) {
    // real_index is a position in real_indexes, so it must be below that list's size.
    if (x->real_index >= def.real_indexes.size()) {
      return Status::InvalidArgument("An index refers to a missing index structure.");
    }
    Append32(&s, kTableDefMagic);
    Append32(&s, x->number);
    Append32(&s, x->real_index);
    Append8(&s, x->related_role);
    Append32(&s, static_cast<uint32_t>(x->related_index));
    Append32(&s, x->related_table);
    Append8(&s, x->cascade_updates);
    Append8(&s, x->cascade_deletes);
    Append8(&s, static_cast<uint8_t>(x->kind));
    Append32(&s, 0);
  }
  for (const IndexDef* x : logical) JET_RETURN_IF_ERROR(AppendName(&s, x->name, "index"));

  // Each entry is a column number and two 4-byte references, 10 bytes; the 0xFFFF after the list
  // ends it.
  for (const LongValueMaps& m : def.long_value_maps) {
    Append16(&s, m.column_number);
    AppendRef(&s, m.owned);
    AppendRef(&s, m.free_space);
  }
  Append16(&s, 0xFFFF);
  // Offset 8 holds the length of the whole concatenated definition, excluding continuation page
  // headers.
  Put32(&s[8], static_cast<uint32_t>(s.size()));
  return Status::OK();
}

uint32_t TableDefPageCount(size_t length, uint32_t page_size) {
  // Access leaves the last 8 bytes of a definition's final page unused; a definition of
  // up to a whole page still stays on one (with no free space left), as Jackcess does.
  if (length <= page_size) return 1;
  // With 4096-byte pages, 4096 bytes give 1 page, 5000 give rest 904 and 2 pages, and 8200 give
  // rest 4104, which needs 2 continuation pages of 4088, so 3.
  const size_t rest = length - page_size;
  const size_t per_page = page_size - 8;
  return static_cast<uint32_t>(1 + (rest + per_page - 1) / per_page);
}

Status SplitTableDef(const std::string& bytes, const std::vector<uint32_t>& pages,
                     uint32_t page_size, std::vector<std::string>* images) {
  // Shorter input is refused.
  if (bytes.size() < 63 || pages.size() != TableDefPageCount(bytes.size(), page_size)) {
    return Status::InvalidArgument("The table definition does not match its page count.");
  }
  images->clear();
  size_t pos = 0;
  for (size_t k = 0; k < pages.size(); ++k) {
    std::string page(page_size, '\0');
    size_t take;
    if (k == 0) {
      take = std::min<size_t>(bytes.size(), page_size);
      page.replace(0, take, bytes, 0, take);
    } else {
      // Continuation pages carry their own 8-byte header: the TDEF type byte, 0x01, free space at
      // offset 2 and the next page at offset 4, with data from offset 8.
      take = std::min<size_t>(bytes.size() - pos, page_size - 8);
      page[0] = static_cast<char>(kPageTableDef);
      page[1] = 0x01;
      page.replace(8, take, bytes, pos, take);
    }
    pos += take;
    const bool last = k + 1 == pages.size();
    // Free space counts what is left after an 8-byte reserve at the end of the page.
    const size_t used = (k == 0 ? 0 : 8) + take;
    // With 4096-byte pages, a last continuation page holding 904 bytes has used 912 and free 3176;
    // a full single page gets 0.
    const size_t free = last && used + 8 <= page_size ? page_size - used - 8 : 0;
    Put16(&page[2], static_cast<uint16_t>(free));
    // The last page's next-page field is 0, which ends the chain.
    Put32(&page[4], last ? 0 : pages[k + 1]);
    images->push_back(std::move(page));
  }
  return Status::OK();
}

}  // namespace jet::write
