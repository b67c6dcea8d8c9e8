// Copyright 2026 Harrowfen. All rights reserved.

#include "core/table_def_reader.h"

#include <algorithm>

#include "core/coding.h"
#include "core/page_rows.h"
#include "core/text.h"

namespace jet {

namespace {

// A bounds-checked cursor over the definition bytes.
class Reader {
 public:
  // Holds a reference to bytes, so that string must outlive the Reader.
  Reader(const std::string& bytes, uint32_t page) : data_(bytes), page_(page) {}

  // Tests pos first, then compares n with the remaining size, so pos + n is never computed and
  // cannot overflow.
  bool Has(size_t pos, size_t n) const { return pos <= data_.size() && n <= data_.size() - pos; }
  Status Need(size_t pos, size_t n, const char* what) const {
    if (Has(pos, n)) return Status::OK();
    return Status::Corruption(std::string("The table definition on ") + PageName(page_) +
                              " ends inside its " + what + "; the file is damaged.");
  }
  const char* at(size_t pos) const { return data_.data() + pos; }

 private:
  const std::string& data_;
  uint32_t page_;
};

RowRef RefAt(const char* p) {
  RowPointer rp = RowPointer::Decode(p);
  return RowRef{rp.page, rp.row};
}

}  // namespace

// Sections are read in stored order: header, real-index statistics, column descriptors, column
// names, real-index definitions, logical-index entries, index names, then long-value maps. Each
// section starts where the previous one ends, so the order cannot change.
Status ParseTableDef(const std::string& bytes, const Layout& l, uint16_t code_page, TableDef* def) {
  Reader r(bytes, def->tdef_page);
  // This single size check is what guards every fixed-offset header read that follows.
  JET_RETURN_IF_ERROR(r.Need(0, l.tdef_header_size, "header"));
  def->tdef_length = Get32(r.at(8));
  def->row_count = Get32(r.at(l.tdef_row_count));
  def->last_autonumber = l.tdef_autonumber ? Get32(r.at(l.tdef_autonumber)) : 0;
  def->last_complex_autonumber =
      l.tdef_complex_autonumber ? Get32(r.at(l.tdef_complex_autonumber)) : 0;
  def->table_type = Get8(r.at(l.tdef_table_type));
  def->max_cols = Get16(r.at(l.tdef_max_cols));
  def->num_var_cols = Get16(r.at(l.tdef_num_var_cols));
  uint32_t num_cols = Get16(r.at(l.tdef_num_cols));
  uint32_t num_idx = Get32(r.at(l.tdef_num_indexes));
  uint32_t num_real = Get32(r.at(l.tdef_num_real_indexes));
  def->owned_pages = RefAt(r.at(l.tdef_owned_pages));
  def->free_space_pages = RefAt(r.at(l.tdef_free_pages));
  // These caps bound the allocations below when counts come from damaged bytes.
  if (num_cols > 4096 || num_idx > 1024 || num_real > 1024) {
    return Status::Corruption("The table definition on " + PageName(def->tdef_page) +
                              " declares impossible counts; the file is damaged.");
  }

  size_t pos = l.tdef_header_size;
  // Sizes are widened to size_t before multiplying, so large counts cannot wrap in 32-bit
  // arithmetic.
  JET_RETURN_IF_ERROR(r.Need(pos, size_t{num_real} * l.real_index_stat_size, "index statistics"));
  def->real_indexes.assign(num_real, RealIndexDef());
  for (uint32_t k = 0; k < num_real; ++k) {
    const char* s = r.at(pos + k * l.real_index_stat_size);
    def->real_indexes[k].number = k;
    def->real_indexes[k].stat_unknown = Get32(s);
    def->real_indexes[k].unique_count = Get32(s + 4);
  }
  pos += size_t{num_real} * l.real_index_stat_size;

  JET_RETURN_IF_ERROR(r.Need(pos, size_t{num_cols} * l.column_size, "column descriptors"));
  def->columns.assign(num_cols, ColumnDef());
  // fixed_area is the end of the furthest fixed column. Yes/No columns are excluded because their
  // values live in the null mask. Example: a column at offset 0 with length 4 and one at offset 4
  // with length 8 give 12.
  uint16_t fixed_area = 0;
  for (uint32_t k = 0; k < num_cols; ++k) {
    const char* c = r.at(pos + k * l.column_size);
    ColumnDef& col = def->columns[k];
    col.order = static_cast<uint16_t>(k);
    col.type_code = Get8(c);
    col.number = Get16(c + l.col_number);
    col.var_index = Get16(c + l.col_var_index);
    col.flags = Get8(c + l.col_flags);
    col.ext_flags = l.col_ext_flags ? Get8(c + l.col_ext_flags) : 0;
    col.fixed_offset = Get16(c + l.col_fixed_offset);
    col.length = Get16(c + l.col_length);
    ColumnType t = col.type();
    if (t == ColumnType::kNumeric) {
      col.precision = Get8(c + l.col_precision);
      col.scale = Get8(c + l.col_scale);
    } else if (t == ColumnType::kText || t == ColumnType::kMemo) {
      col.sort_lcid = Get16(c + l.col_sort_order);
      if (l.jet3) {
        col.code_page = Get16(c + l.col_code_page);
      } else {
        col.sort_version = Get8(c + l.col_sort_order + 3);
      }
    } else if (t == ColumnType::kComplex && !l.jet3) {
      // The complex-column id is read at descriptor offset 11, and only in Jet 4 files.
      col.complex_id = Get32(c + 11);
    }
    if (col.fixed() && t != ColumnType::kBoolean) {
      fixed_area = static_cast<uint16_t>(
          std::max<uint32_t>(fixed_area, uint32_t{col.fixed_offset} + col.length));
    }
  }
  def->fixed_area = fixed_area;
  pos += size_t{num_cols} * l.column_size;

  // The name length is a 1- or 2-byte prefix, per the layout, and counts bytes. Jet 3 names are
  // decoded with the database code page; Jet 4 names are appended from UTF-16LE.
  auto read_name = [&](std::string* out, const char* what) -> Status {
    JET_RETURN_IF_ERROR(r.Need(pos, l.name_length_size, what));
    size_t n = l.name_length_size == 1 ? Get8(r.at(pos)) : Get16(r.at(pos));
    pos += l.name_length_size;
    JET_RETURN_IF_ERROR(r.Need(pos, n, what));
    out->clear();
    if (l.jet3) {
      DecodeCodePageText(r.at(pos), n, code_page, out);
    } else {
      AppendUtf16Le(r.at(pos), n, out);
    }
    pos += n;
    return Status::OK();
  };
  // Names are stored in descriptor order, so they must be read before the sort below reorders
  // columns.
  for (auto& col : def->columns) JET_RETURN_IF_ERROR(read_name(&col.name, "column names"));

  // Rows and readers order columns by column number; `order` keeps the stored position.
  std::stable_sort(def->columns.begin(), def->columns.end(),
                   [](const ColumnDef& a, const ColumnDef& b) { return a.number < b.number; });

  JET_RETURN_IF_ERROR(r.Need(pos, size_t{num_real} * l.real_index_size, "index definitions"));
  for (uint32_t k = 0; k < num_real; ++k) {
    const char* d = r.at(pos + k * l.real_index_size);
    if (!l.jet3) d += 4;  // constant 1923
    RealIndexDef& idx = def->real_indexes[k];
    // Ten 3-byte key slots. Each holds a column number and a flag byte whose low bit is kept.
    // Slots marked FFFF are skipped, but later slots are still read.
    for (int slot = 0; slot < 10; ++slot) {
      uint16_t number = Get16(d + 3 * slot);
      if (number == 0xFFFF) continue;
      idx.columns.push_back(IndexColumn{number, (Get8(d + 3 * slot + 2) & 0x01) != 0});
    }
    // After the 30 bytes of key slots come the usage-map pointer and the root page. The flags byte
    // sits 4 bytes further on in Jet 4 than in Jet 3.
    idx.usage_map = RefAt(d + 30);
    idx.root_page = Get32(d + 34);
    idx.flags = Get8(d + (l.jet3 ? 38 : 42));
  }
  pos += size_t{num_real} * l.real_index_size;

  JET_RETURN_IF_ERROR(r.Need(pos, size_t{num_idx} * l.logical_index_size, "index list"));
  def->indexes.assign(num_idx, IndexDef());
  for (uint32_t k = 0; k < num_idx; ++k) {
    const char* d = r.at(pos + k * l.logical_index_size);
    if (!l.jet3) d += 4;  // constant 1625
    IndexDef& idx = def->indexes[k];
    idx.number = Get32(d);
    idx.real_index = Get32(d + 4);
    idx.related_role = Get8(d + 8);
    idx.related_index = static_cast<int32_t>(Get32(d + 9));
    idx.related_table = Get32(d + 13);
    idx.cascade_updates = Get8(d + 17);
    idx.cascade_deletes = Get8(d + 18);
    idx.kind = static_cast<IndexKind>(Get8(d + 19));
    // Rejecting a real_index outside the real-index list lets later code index real_indexes with
    // it.
    if (idx.real_index >= num_real) {
      return Status::Corruption("An index of the table on " + PageName(def->tdef_page) +
                                " refers to a missing index structure; the file is damaged.");
    }
  }
  pos += size_t{num_idx} * l.logical_index_size;
  // Index names follow all the logical entries and are read in stored order, before sorting.
  for (auto& idx : def->indexes) JET_RETURN_IF_ERROR(read_name(&idx.name, "index names"));
  // Access stores logical indexes in no particular order; list them by number.
  std::stable_sort(def->indexes.begin(), def->indexes.end(),
                   [](const IndexDef& a, const IndexDef& b) { return a.number < b.number; });

  // Long-value column maps, ended by FFFF (absent in older files).
  def->long_value_maps.clear();
  // Entries are 10 bytes each: a column number, then owned and free-space row pointers. The loop
  // stops at FFFF, at the end of the data, at a partial entry, or once there are more entries than
  // columns.
  while (r.Has(pos, 2) && Get16(r.at(pos)) != 0xFFFF) {
    if (!r.Has(pos, 10)) break;
    LongValueMaps m;
    m.column_number = Get16(r.at(pos));
    m.owned = RefAt(r.at(pos + 2));
    m.free_space = RefAt(r.at(pos + 6));
    def->long_value_maps.push_back(m);
    pos += 10;
    if (def->long_value_maps.size() > num_cols) break;
  }
  return Status::OK();
}

// The first page is kept whole, including its 8-byte page header. Continuation pages add only the
// bytes after their 8-byte header. The joined buffer therefore reads as one definition whose
// offsets are relative to the first page.
Status ReadTableDef(Pager* pager, const Layout& layout, uint32_t page, const std::string& name,
                    uint16_t code_page, TableDef* def) {
  const uint32_t ps = layout.page_size;
  std::string bytes(ps, '\0');
  JET_RETURN_IF_ERROR(pager->ReadPage(page, bytes.data()));
  if (Get8(bytes.data()) != kPageTableDef) {
    return Status::Corruption("The table " + (name.empty() ? std::string("definition") : name) +
                              " should start on " + PageName(page) +
                              ", but that page is not a table definition; the file is damaged.");
  }
  def->name = name;
  def->tdef_page = page;
  // tdef_pages lists every definition page in chain order, starting with the first.
  def->tdef_pages.assign(1, page);
  uint32_t next = Get32(bytes.data() + 4);
  std::string buf(ps, '\0');
  while (next != 0) {
    // Refuses a chain that revisits a page or exceeds kMaxTableDefPages, so damaged next pointers
    // cannot loop forever.
    if (def->tdef_pages.size() >= kMaxTableDefPages ||
        std::find(def->tdef_pages.begin(), def->tdef_pages.end(), next) != def->tdef_pages.end()) {
      return Status::Corruption("The table definition on " + PageName(page) +
                                " continues in a loop or without end; the file is damaged.");
    }
    JET_RETURN_IF_ERROR(pager->ReadPage(next, buf.data()));
    if (Get8(buf.data()) != kPageTableDef) {
      return Status::Corruption("The table definition on " + PageName(page) + " continues on " +
                                PageName(next) +
                                ", which is not a definition page; the file is damaged.");
    }
    def->tdef_pages.push_back(next);
    bytes.append(buf, 8, ps - 8);
    // Offset 4 of each definition page holds the next page of the chain; 0 ends it.
    next = Get32(buf.data() + 4);
  }
  return ParseTableDef(bytes, layout, code_page, def);
}

}  // namespace jet
