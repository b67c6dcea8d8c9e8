// Copyright 2026 Harrowfen. All rights reserved.
//
// Inserting one row, in the order that keeps the file sound if the program stops
// between any two writes:
//   1. convert the values and check keys (nothing written yet);
//   2. long values on their LVAL pages (unreferenced until the row exists);
//   3. the row on a data page: on a page with room, the row bytes and then the slot
//      and counts that make it part of the page; otherwise a new page written whole,
//      then recorded in the global map, the table's owned map and its free-space map;
//   4. index entries;
//   5. the table definition's counters (row count, last AutoNumber, index statistics).
// A stop between 3 and 5 leaves a row the counters do not count yet, never a counter
// or an index entry for a row that is not there.

#include "jet/table_writer.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "core/calculated.h"
#include "core/coding.h"
#include "core/database_rep.h"
#include "core/page_rows.h"
#include "core/properties.h"
#include "core/row_decoder.h"
#include "core/table_cursor.h"
#include "core/table_def_reader.h"
#include "write/data_page.h"
#include "write/index_maintenance.h"
#include "write/long_value_writer.h"
#include "write/row_encoder.h"
#include "write/row_rules.h"
#include "write/value_convert.h"
#include "write/write_session.h"

namespace jet {

TableWriter::~TableWriter() = default;

namespace write {
namespace {

// Pages one insert may add beyond its long values: a data page, bitmap pages for the
// usage maps it extends (the global map, turning from one row into a list of bitmap pages,
// takes up to 17 at once)...
constexpr uint32_t kRowPages = 24;
// ...and per index a new page at every level of its tree, should each level split.
constexpr uint32_t kIndexPages = 16;

class TableWriterImpl : public TableWriter {
 public:
  TableWriterImpl(Database::Rep* rep, WriteSession* session, uint32_t tdef_page, std::string name)
      : rep_(rep), session_(session), tdef_page_(tdef_page), name_(std::move(name)) {}

  Status Init() {
    WriteSession::Guard guard(session_);
    JET_RETURN_IF_ERROR(guard.status());
    return Reload();
  }

  const TableDef& table() const override { return *def_; }
  RowRef last_row() const override { return last_row_; }
  int32_t last_autonumber() const override { return last_row_auto_; }

  // Reads the table and settles it (see Recover). REQUIRES: the writers' lock.
  Status Settle() { return Reload(); }

  Status Insert(const std::vector<Value>& values) override;
  Status InsertText(const std::vector<std::optional<std::string>>& values) override;

 private:
  Status Reload();
  // After the lock was taken afresh: true when the table may have changed on file.
  Status ChangedElsewhere(bool* changed);
  // Forgets cached long-value pages and has cached index pages checked before use
  // (another program may have written).
  Status DropCaches();
  // Finishes the row of an insert that stopped before its counters were written.
  Status Recover();
  Status CheckWritable() const;
  // The most pages an insert of the row built in row_ may add to the file.
  uint32_t PagesForRow() const;
  Status OwnedMapRow(std::string* row);
  Status ConvertRow(const std::vector<Value>& values, uint32_t* next_auto, uint32_t* next_complex);
  Status StoreRow(std::string_view row, RowRef* where);
  Status FindDataPage();
  Status WriteCounters(uint32_t rows, uint32_t autonumber, uint32_t complex);
  // Before the first AutoNumber this writer hands out: moves the counter past the largest
  // number stored, which an Access-made table's counter is sometimes behind.
  Status CatchUpAutonumber();

  Database::Rep* rep_;
  WriteSession* session_;
  const uint32_t tdef_page_;
  const std::string name_;

  // What the file held when last read; stale_ says it must be read again.
  std::shared_ptr<TableDef> def_;
  bool stale_ = false;
  std::string head_;  // first bytes of the TDEF page: header and index statistics
  uint32_t row_count_ = 0;
  uint32_t last_auto_ = 0;
  uint32_t last_complex_ = 0;
  std::vector<uint32_t> owned_;  // the table's data pages, ascending
  std::string owned_row_;        // the owned map's row as read, to notice changes
  uint32_t data_page_ = 0;       // the page taking new rows, 0 for none yet
  std::string data_buf_;
  bool data_looked_ = false;

  std::unique_ptr<RowEncoder> encoder_;
  std::unique_ptr<RowRules> rules_;  // calculated columns and validation rules
  std::vector<std::unique_ptr<LongValueWriter>> lv_writers_;  // by column index
  std::unique_ptr<IndexMaintenance> indexes_;
  std::vector<Value> converted_;
  std::vector<std::string> storage_;
  std::vector<Value> text_values_;
  std::vector<uint8_t> inline_;
  std::vector<std::string> out_of_row_;
  std::string row_;
  std::string header_;
  std::mt19937_64 random_{std::random_device{}()};

  RowRef last_row_;
  int32_t last_row_auto_ = 0;
  // CatchUpAutonumber ran. Once per writer: a counter behind the stored numbers comes with
  // the file (our writers keep it right), so reading the table again after another writer's
  // change needs no second scan of every row.
  bool auto_caught_up_ = false;
};

uint32_t TableWriterImpl::PagesForRow() const {
  uint32_t pages = kRowPages + kIndexPages * static_cast<uint32_t>(def_->real_indexes.size());
  const std::vector<size_t>& lv = encoder_->long_value_columns();
  for (size_t k = 0; k < lv.size(); ++k) {
    if (!inline_[k]) pages += static_cast<uint32_t>(out_of_row_[k].size() / kChainData) + 2;
  }
  return pages;
}

Status TableWriterImpl::CheckWritable() const {
  for (const ColumnDef& c : def_->columns) {
    switch (c.type()) {
      case ColumnType::kUnknown0D:
      case ColumnType::kUnknown11:
        return Status::NotSupported("The column '" + c.name + "' of table '" + name_ +
                                    "' has a type this engine cannot write.");
      default:
        break;
    }
  }
  return Status::OK();
}

Status TableWriterImpl::Reload() {
  // A failed insert may have stopped inside a page allocation.
  JET_RETURN_IF_ERROR(session_->space()->RecoverStoppedAllocation());
  Pager* pager = rep_->pager.get();
  auto def = std::make_shared<TableDef>();
  JET_RETURN_IF_ERROR(
      ReadTableDef(pager, rep_->layout, tdef_page_, name_, rep_->code_page(), def.get()));
  JET_RETURN_IF_ERROR(ApplyTableProperties(*rep_, def.get()));
  def_ = std::move(def);
  JET_RETURN_IF_ERROR(CheckWritable());

  PageSpace* space = session_->space();
  std::string page(space->page_size(), '\0');
  JET_RETURN_IF_ERROR(space->ReadPage(tdef_page_, page.data()));
  const Layout& l = rep_->layout;
  head_.assign(page.data(),
               l.tdef_header_size + l.real_index_stat_size * def_->real_indexes.size());
  row_count_ = Get32(head_.data() + l.tdef_row_count);
  last_auto_ = Get32(head_.data() + l.tdef_autonumber);
  last_complex_ = l.tdef_complex_autonumber ? Get32(head_.data() + l.tdef_complex_autonumber) : 0;

  encoder_ = std::make_unique<RowEncoder>(def_.get(), l);
  rules_ = std::make_unique<RowRules>(*def_);
  lv_writers_.clear();
  lv_writers_.resize(def_->columns.size());
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& c = def_->columns[i];
    if (!c.long_value()) continue;
    LongValueMaps maps;
    for (const LongValueMaps& m : def_->long_value_maps) {
      if (m.column_number == c.number) maps = m;
    }
    lv_writers_[i] = std::make_unique<LongValueWriter>(space, maps);
  }
  indexes_.reset();
  if (!def_->real_indexes.empty()) {
    JET_RETURN_IF_ERROR(IndexMaintenance::ForTable(session_->context(), *def_, &indexes_));
  }
  converted_.assign(def_->columns.size(), Value());
  storage_.assign(def_->columns.size(), std::string());
  data_page_ = 0;
  data_looked_ = false;
  JET_RETURN_IF_ERROR(FindDataPage());
  JET_RETURN_IF_ERROR(Recover());
  stale_ = false;
  session_->space()->TableSettled(tdef_page_);
  return Status::OK();
}

Status TableWriterImpl::ChangedElsewhere(bool* changed) {
  PageSpace* space = session_->space();
  std::string bytes(head_.size(), '\0');
  JET_RETURN_IF_ERROR(space->ReadPart(tdef_page_, 0, bytes.size(), bytes.data()));
  *changed = bytes != head_;
  if (*changed) return Status::OK();
  // An insert that stopped early leaves the counters alone but not the page it used,
  // nor the owned map when it added a page.
  if (data_page_ != 0) {
    const Layout& l = rep_->layout;
    uint32_t end = l.data_slots + 2 * Get16(data_buf_.data() + l.data_row_count);
    bytes.resize(end);
    JET_RETURN_IF_ERROR(space->ReadPart(data_page_, 0, end, bytes.data()));
    if (bytes.compare(0, end, data_buf_, 0, end) != 0) *changed = true;
  }
  std::string row;
  JET_RETURN_IF_ERROR(OwnedMapRow(&row));
  if (row != owned_row_) *changed = true;
  return Status::OK();
}

Status TableWriterImpl::OwnedMapRow(std::string* row) {
  RowSpan span;
  std::string page;
  JET_RETURN_IF_ERROR(ReadRow(rep_->pager.get(), rep_->layout, def_->owned_pages, &page, &span));
  row->assign(page, span.start, span.size());
  return Status::OK();
}

Status TableWriterImpl::DropCaches() {
  for (auto& w : lv_writers_) {
    if (w) w->Reset();
  }
  // The table's counters are as this writer left them, so the index statistics still hold;
  // kept index pages are compared with the file before their next use.
  if (indexes_) JET_RETURN_IF_ERROR(indexes_->Recheck());
  return Status::OK();
}

Status TableWriterImpl::Recover() {
  // A row on the table's pages beyond the stored count belongs to an insert that stopped
  // before its counters (and perhaps some index entries) were written. It is the last
  // row on its page: complete the index entries of such rows and count it.
  PageSpace* space = session_->space();
  const Layout& l = rep_->layout;
  uint32_t live = 0;
  std::vector<RowRef> lasts;
  std::string head(l.data_slots, '\0');
  std::string slots;
  for (uint32_t p : owned_) {
    JET_RETURN_IF_ERROR(space->ReadPart(p, 0, l.data_slots, head.data()));
    if (Get8(head.data()) != kPageData || Get32(head.data() + 4) != tdef_page_) continue;
    uint32_t n = Get16(head.data() + l.data_row_count);
    if (n == 0 || l.data_slots + 2 * n > l.page_size) continue;
    slots.resize(2 * n);
    JET_RETURN_IF_ERROR(space->ReadPart(p, l.data_slots, 2 * n, slots.data()));
    int last = -1;
    for (uint32_t k = 0; k < n; ++k) {
      if (!(Get16(slots.data() + 2 * k) & kRowDeleted)) {
        ++live;
        last = static_cast<int>(k);
      }
    }
    if (last >= 0 && !(Get16(slots.data() + 2 * last) & kRowOverflow)) {
      lasts.push_back(RowRef{p, static_cast<uint8_t>(last)});
    }
  }
  // One row more than counted is what a stopped insert leaves (the next writer always
  // finishes it first). Access-made tables sometimes carry a count that drifted further;
  // that is Access's to keep, and those rows are left as they are.
  if (live != row_count_ + 1) return Status::OK();

  uint32_t next_auto = last_auto_;
  int auto_column = -1;
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& c = def_->columns[i];
    if (c.type() == ColumnType::kLong && c.autonumber()) auto_column = static_cast<int>(i);
  }
  if (indexes_ || auto_column >= 0) {
    RowDecoder decoder(def_.get(), l, rep_->pager.get(), rep_->code_page());
    std::string page;
    std::vector<Value> values;
    for (RowRef where : lasts) {
      RowSpan span;
      JET_RETURN_IF_ERROR(ReadRow(rep_->pager.get(), l, where, &page, &span));
      JET_RETURN_IF_ERROR(
          decoder.Decode(page.data() + span.start, span.size(), where.page, &values));
      if (indexes_) JET_RETURN_IF_ERROR(indexes_->Complete(values, where));
      if (auto_column >= 0 && values[auto_column].kind() == ValueKind::kLong &&
          values[auto_column].as_int() > static_cast<int64_t>(next_auto)) {
        // The stopped insert numbered its row: never hand that number out again.
        next_auto = static_cast<uint32_t>(values[auto_column].as_int());
      }
    }
  }
  JET_RETURN_IF_ERROR(WriteCounters(live, next_auto, last_complex_));
  row_count_ = live;
  last_auto_ = next_auto;
  rep_->table_defs.erase(tdef_page_);
  return Status::OK();
}

Status TableWriterImpl::FindDataPage() {
  data_looked_ = true;
  data_page_ = 0;
  PageSpace* space = session_->space();
  JET_RETURN_IF_ERROR(space->MapPages(def_->owned_pages, &owned_));
  JET_RETURN_IF_ERROR(OwnedMapRow(&owned_row_));
  std::vector<uint32_t> candidates;
  if (def_->free_space_pages.empty()) {
    candidates = owned_;
  } else {
    JET_RETURN_IF_ERROR(space->MapPages(def_->free_space_pages, &candidates));
  }
  data_buf_.assign(space->page_size(), '\0');
  int tries = 0;
  for (auto it = candidates.rbegin(); it != candidates.rend() && tries < 4; ++it, ++tries) {
    // A page must be one of the table's own data pages: rows anywhere else are lost.
    if (!std::binary_search(owned_.begin(), owned_.end(), *it)) continue;
    JET_RETURN_IF_ERROR(space->ReadPage(*it, data_buf_.data()));
    if (Get8(data_buf_.data()) == kPageData && Get32(data_buf_.data() + 4) == tdef_page_) {
      data_page_ = *it;
      return Status::OK();
    }
  }
  return Status::OK();
}

Status TableWriterImpl::StoreRow(std::string_view row, RowRef* where) {
  PageSpace* space = session_->space();
  const Layout& l = rep_->layout;
  if (!data_looked_) JET_RETURN_IF_ERROR(FindDataPage());
  if (data_page_ != 0 && RowFits(l, data_buf_.data(), row.size())) {
    Placement at = PlaceRow(l, data_buf_.data(), row);
    JET_RETURN_IF_ERROR(space->WritePlacedRow(data_page_, data_buf_.data(), at.start,
                                              static_cast<uint32_t>(row.size()), at.header_end));
    *where = RowRef{data_page_, static_cast<uint8_t>(at.row)};
    return Status::OK();
  }
  std::string fresh(l.page_size, '\0');
  InitDataPage(l, tdef_page_, fresh.data());
  Placement at = PlaceRow(l, fresh.data(), row);
  uint32_t p = 0;
  JET_RETURN_IF_ERROR(space->AllocatePage(def_->owned_pages, fresh.data(), &p));
  if (!def_->free_space_pages.empty()) {
    JET_RETURN_IF_ERROR(space->AddToMap(def_->free_space_pages, p));
    if (data_page_ != 0)
      JET_RETURN_IF_ERROR(space->RemoveFromMap(def_->free_space_pages, data_page_));
  }
  owned_.insert(std::upper_bound(owned_.begin(), owned_.end(), p), p);
  JET_RETURN_IF_ERROR(OwnedMapRow(&owned_row_));
  data_page_ = p;
  data_buf_ = std::move(fresh);
  *where = RowRef{p, static_cast<uint8_t>(at.row)};
  return Status::OK();
}

Status TableWriterImpl::WriteCounters(uint32_t rows, uint32_t autonumber, uint32_t complex) {
  const Layout& l = rep_->layout;
  char* h = head_.data();
  Put32(h + l.tdef_row_count, rows);
  Put32(h + l.tdef_autonumber, autonumber);
  size_t end = l.tdef_autonumber + 4;
  if (l.tdef_complex_autonumber) {
    Put32(h + l.tdef_complex_autonumber, complex);
    end = l.tdef_complex_autonumber + 4;
  }
  if (indexes_) {
    const std::vector<uint32_t>& counts = indexes_->unique_counts();
    for (size_t i = 0; i < counts.size() && i < def_->real_indexes.size(); ++i) {
      Put32(h + l.tdef_header_size + l.real_index_stat_size * i + 4, counts[i]);
    }
    end = head_.size();
  }
  return session_->space()->WritePart(
      tdef_page_, l.tdef_row_count, std::string_view(h + l.tdef_row_count, end - l.tdef_row_count));
}

Status TableWriterImpl::CatchUpAutonumber() {
  auto_caught_up_ = true;
  size_t column = def_->columns.size();
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& c = def_->columns[i];
    if (c.type() == ColumnType::kLong && c.autonumber()) column = i;
  }
  if (column == def_->columns.size()) return Status::OK();
  auto cursor =
      std::make_unique<TableCursor>(def_, rep_->pager.get(), rep_->layout, rep_->code_page());
  JET_RETURN_IF_ERROR(cursor->Init());
  int64_t largest = last_auto_;
  while (cursor->Next()) {
    const Value& v = cursor->value(column);
    if (v.kind() == ValueKind::kLong) largest = std::max(largest, v.as_int());
  }
  JET_RETURN_IF_ERROR(cursor->status());
  last_auto_ = static_cast<uint32_t>(largest);
  return Status::OK();
}

Status TableWriterImpl::ConvertRow(const std::vector<Value>& values, uint32_t* next_auto,
                                   uint32_t* next_complex) {
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& c = def_->columns[i];
    const Value& v = values[i];
    if (c.type() == ColumnType::kLong && c.autonumber() && v.is_null()) {
      if (!auto_caught_up_) {
        JET_RETURN_IF_ERROR(CatchUpAutonumber());
        *next_auto = std::max(*next_auto, last_auto_);
      }
      if (*next_auto == INT32_MAX) {
        return Status::InvalidArgument("The AutoNumber column '" + c.name + "' of table '" + name_ +
                                           "' has used up its numbers.",
                                       3349);
      }
      ++*next_auto;
      converted_[i] = Value::Integer(ValueKind::kLong, static_cast<int32_t>(*next_auto));
      continue;
    }
    if (c.type() == ColumnType::kGuid && (c.flags & kColumnAutoGuid) && v.is_null()) {
      storage_[i].resize(16);
      uint64_t a = random_(), b = random_();
      std::memcpy(storage_[i].data(), &a, 8);
      std::memcpy(storage_[i].data() + 8, &b, 8);
      storage_[i][7] = static_cast<char>((storage_[i][7] & 0x0F) | 0x40);  // version 4
      storage_[i][8] = static_cast<char>((storage_[i][8] & 0x3F) | 0x80);
      converted_[i] = Value::Bytes(ValueKind::kGuid, storage_[i]);
      continue;
    }
    if (c.type() == ColumnType::kComplex && v.is_null()) {
      // The key of the row's (empty) set of attachments or values.
      ++*next_complex;
      converted_[i] = Value::Integer(ValueKind::kComplex, static_cast<int32_t>(*next_complex));
      continue;
    }
    if (IsCalculated(c)) {
      // Computed below from the other columns; a text file cannot hold its value.
      if (!v.is_null()) {
        return Status::InvalidArgument("The column '" + c.name + "' of table '" + name_ +
                                           "' is calculated; its value cannot be given.",
                                       3327);
      }
      converted_[i] = Value::Null();
      continue;
    }
    JET_RETURN_IF_ERROR(ConvertValue(c, v, &storage_[i], &converted_[i]));
    if (c.type() == ColumnType::kLong && c.autonumber() && !converted_[i].is_null() &&
        converted_[i].as_int() > static_cast<int64_t>(*next_auto)) {
      *next_auto = static_cast<uint32_t>(converted_[i].as_int());
    }
  }
  if (rules_->active()) JET_RETURN_IF_ERROR(rules_->Apply(&converted_, &storage_));
  return Status::OK();
}

Status TableWriterImpl::Insert(const std::vector<Value>& values) {
  JET_RETURN_IF_ERROR(rep_->CheckOpen());
  if (values.size() != def_->columns.size()) {
    return Status::InvalidArgument("The table '" + name_ + "' has " +
                                   std::to_string(def_->columns.size()) + " columns but " +
                                   std::to_string(values.size()) + " values were given.");
  }
  WriteSession::Guard guard(session_);
  JET_RETURN_IF_ERROR(guard.status());
  if (stale_) {
    JET_RETURN_IF_ERROR(Reload());
  } else if (guard.fresh()) {
    // Another program may have written since the lock was last held: read the table
    // again when it changed, else check cached pages before use.
    bool changed = false;
    JET_RETURN_IF_ERROR(ChangedElsewhere(&changed));
    JET_RETURN_IF_ERROR(changed ? Reload() : DropCaches());
  }

  uint32_t next_auto = last_auto_;
  uint32_t next_complex = last_complex_;
  JET_RETURN_IF_ERROR(ConvertRow(values, &next_auto, &next_complex));
  if (indexes_) JET_RETURN_IF_ERROR(indexes_->Prepare(converted_));
  JET_RETURN_IF_ERROR(encoder_->SetValues(converted_));

  // Which long values stay in the row; the row's size is known before anything is
  // written, so a row too large is refused with nothing stored.
  const std::vector<size_t>& lv = encoder_->long_value_columns();
  encoder_->PlanLongValues(&inline_);
  out_of_row_.resize(lv.size());
  for (size_t k = 0; k < lv.size(); ++k) {
    const std::string& content = encoder_->long_value_content(lv[k]);
    if (inline_[k]) {
      encoder_->SetLongValueField(lv[k], InlineLongValue(content));
    } else {
      out_of_row_[k] = content;
      encoder_->SetLongValueField(lv[k], std::string(12, '\0'));
    }
  }
  JET_RETURN_IF_ERROR(encoder_->Build(&row_));

  if (!session_->space()->HasRoom(PagesForRow())) {
    return session_->space()->Full("The row was not stored in table '" + name_ + "'");
  }

  // From here on the file changes; a failure leaves the cached state unknown, and the
  // table named in the allocation note until its counters are right again.
  stale_ = true;
  session_->space()->TableChanging(tdef_page_);
  for (size_t k = 0; k < lv.size(); ++k) {
    if (inline_[k]) continue;
    JET_RETURN_IF_ERROR(lv_writers_[lv[k]]->Write(out_of_row_[k], &header_));
    encoder_->SetLongValueField(lv[k], header_);
  }
  if (!lv.empty()) JET_RETURN_IF_ERROR(encoder_->Build(&row_));

  RowRef where;
  JET_RETURN_IF_ERROR(StoreRow(row_, &where));
  if (indexes_) {
    Status s = indexes_->Apply(where);
    if (!s.ok()) {
      // The row stays; the next insert (or writer) finds it uncounted and finishes it.
      return Status(s.code(), s.number(),
                    s.message() + " The row was stored in table '" + name_ +
                        "'; its index entries are completed by the next change to the "
                        "database.");
    }
  }
  Status s = WriteCounters(row_count_ + 1, next_auto, next_complex);
  if (!s.ok()) {
    return Status(
        s.code(), s.number(),
        "The row was stored but the row count of table '" + name_ +
            "' could not be updated (the next change to the database does it): " + s.message());
  }
  stale_ = false;
  session_->space()->TableSettled(tdef_page_);
  ++row_count_;
  last_row_auto_ = next_auto != last_auto_ ? static_cast<int32_t>(next_auto) : 0;
  last_auto_ = next_auto;
  last_complex_ = next_complex;
  last_row_ = where;
  rep_->table_defs.erase(tdef_page_);  // its counters changed
  return Status::OK();
}

Status TableWriterImpl::InsertText(const std::vector<std::optional<std::string>>& values) {
  text_values_.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    text_values_[i] = values[i] ? Value::Bytes(ValueKind::kText, *values[i]) : Value::Null();
  }
  return Insert(text_values_);
}

}  // namespace

Status SettleTable(Database::Rep* rep, WriteSession* session, uint32_t tdef_page) {
  auto name_at = [&](std::string* name) {
    for (const CatalogObject& object : rep->objects) {
      if (object.type == kObjectTable &&
          static_cast<uint32_t>(object.id & 0x00FFFFFF) == tdef_page) {
        *name = object.name;
        return true;
      }
    }
    return false;
  };
  std::string name;
  // Another program may have made the table since the catalogue was read.
  if (!name_at(&name)) {
    JET_RETURN_IF_ERROR(rep->LoadCatalog());
    if (!name_at(&name)) return Status::OK();
  }
  TableWriterImpl table(rep, session, tdef_page, name);
  Status s = table.Settle();
  // A table this engine cannot read or write was not being written by it either.
  if (s.code() == StatusCode::kIOError || s.code() == StatusCode::kLocked) return s;
  return Status::OK();
}

}  // namespace write

Status TableWriter::Open(Database* db, std::string_view name,
                         std::unique_ptr<TableWriter>* writer) {
  if (db == nullptr) return Status::InvalidArgument("No database was given to write to.");
  Database::Rep* rep = RepOf(*db);
  JET_RETURN_IF_ERROR(rep->CheckOpen());
  if (rep->layout.jet3) {
    return Status::NotSupported("Access 97 databases can be read but not changed by this engine.");
  }
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(db->GetTable(name, &def));
  write::WriteSession* session = nullptr;
  JET_RETURN_IF_ERROR(write::WriteSession::For(rep, &session));
  auto w = std::make_unique<write::TableWriterImpl>(RepOf(*db), session, def->tdef_page, def->name);
  JET_RETURN_IF_ERROR(w->Init());
  *writer = std::move(w);
  return Status::OK();
}

}  // namespace jet
