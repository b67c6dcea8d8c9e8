// Copyright 2026 Harrowfen. All rights reserved.

#include "write/index_maintenance.h"

#include <cstring>
#include <string>

#include "core/undo_journal.h"
#include "keys/index_insert.h"
#include "keys/row_key.h"

namespace jet::write {

namespace {

// An index's pages through the page allocator: new pages go into the index's own map.
// Changes of several pages together keep the pages' stored bytes in the undo journal.
class SpaceStore : public keys::IndexPageStore {
 public:
  SpaceStore(WriteContext* context, RowRef map) : context_(context), map_(map) {}
  Status ReadPage(uint32_t page, uint8_t* buf) override {
    return context_->space->ReadPage(page, reinterpret_cast<char*>(buf));
  }
  Status WritePage(uint32_t page, const uint8_t* buf) override {
    return context_->space->WritePage(page, reinterpret_cast<const char*>(buf));
  }
  Status AddPage(const uint8_t* content, uint32_t* page) override {
    return context_->space->AllocatePage(map_, reinterpret_cast<const char*>(content), page);
  }
  Status BeginChange(std::span<const uint32_t> pages,
                     std::span<const std::vector<uint8_t>> after) override {
    Database::Rep* rep = context_->rep;
    // Inside a transaction the commit journal covers every page.
    if (rep->pager->buffering()) return Status::OK();
    const uint32_t size = rep->layout.page_size;
    plain_.resize(size);
    journal_.Start(size, static_cast<uint32_t>(pages.size()));
    stored_.resize(size);
    const bool ciphered = rep->pager->codec() != nullptr;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      size_t got = 0;
      JET_RETURN_IF_ERROR(
          rep->pager->file()->Read(uint64_t{pages[i]} * size, size, stored_.data(), &got));
      if (got != size) return Status::IOError("Page " + std::to_string(pages[i]) + " read short");
      // The stored bytes are the plain page unless pages are enciphered.
      if (ciphered) JET_RETURN_IF_ERROR(context_->space->ReadPage(pages[i], plain_.data()));
      char* stored =
          journal_.AddPage(pages[i], PageHash(ciphered ? plain_ : stored_),
                           PageHash(std::string_view(reinterpret_cast<const char*>(after[i].data()),
                                                     after[i].size())));
      std::memcpy(stored, stored_.data(), size);
    }
    return context_->space->journal()->Store(journal_.Finish());
  }
  Status EndChange() override {
    if (context_->rep->pager->buffering()) return Status::OK();
    return context_->space->journal()->Void();
  }

 private:
  WriteContext* context_;
  RowRef map_;
  std::string plain_;
  std::string stored_;
  UndoJournalBuilder journal_;
};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Another table's index, only searched.
class ReadOnlyStore : public keys::IndexPageStore {
 public:
  explicit ReadOnlyStore(PageSpace* space) : space_(space) {}
  Status ReadPage(uint32_t page, uint8_t* buf) override {
    return space_->ReadPage(page, reinterpret_cast<char*>(buf));
  }
  Status WritePage(uint32_t, const uint8_t*) override {
    return Status::InvalidArgument("A referenced table's index is never written here");
  }
  Status AddPage(const uint8_t*, uint32_t*) override {
    return Status::InvalidArgument("A referenced table's index is never written here");
  }

 private:
  PageSpace* space_;
};

}  // namespace

struct IndexMaintenance::Index {
  keys::RowKeyPlan plan;
  bool unique = false;
  bool required = false;
  bool ignore_nulls = false;
  std::unique_ptr<SpaceStore> store;
  std::unique_ptr<keys::IndexTreeWriter> tree;
  // The prepared row.
  keys::RowKey key;
  bool skip = false;          // ignore-nulls index and an all-Null key: no entry
  bool new_distinct = false;  // no entry with these key bytes yet
};

// A relationship this table refers through: each new row's values must be a key of the
// referenced table's index.
struct IndexMaintenance::Reference {
  std::string relationship;  // the logical index's name
  std::string table;         // the referenced table
  keys::RowKeyPlan plan;     // the referenced index's keys, built from this table's row
  std::unique_ptr<ReadOnlyStore> store;
  std::unique_ptr<keys::IndexTreeWriter> tree;
  keys::RowKey key;
};

IndexMaintenance::IndexMaintenance() = default;
IndexMaintenance::~IndexMaintenance() = default;

Status IndexMaintenance::RecoverStoppedChange(WriteContext* context, bool* recovered) {
  *recovered = false;
  Database::Rep* rep = context->rep;
  const std::string path = UndoJournalPath(rep->path);
  if (!rep->env->FileExists(path)) return Status::OK();
  std::string bytes;
  JET_RETURN_IF_ERROR(ReadWholeFile(rep->env, path, &bytes));
  JournalPages before;
  const uint32_t size = rep->layout.page_size;
  // A journal cut short was being stored when its writer stopped: no page was rewritten
  // yet. One whose pages hold other bytes belongs to another copy of the file.
  if (DecodeUndoJournal(bytes, size, &before) &&
      JournalMatches(before, context->space->page_count(), [&](uint32_t page, std::string* plain) {
        plain->resize(size);
        return context->space->ReadPage(page, plain->data());
      })) {
    for (const auto& [page, p] : before) {
      JET_RETURN_IF_ERROR(rep->pager->file()->Write(uint64_t{page} * size, p.stored));
    }
    *recovered = true;
  }
  // This writer's own handle (if any) must not outlive the file.
  context->space->journal()->Release();
  return rep->env->DeleteFile(path);
}

Status IndexMaintenance::PlanReference(WriteContext* context, const TableDef& table,
                                       const IndexDef& logical,
                                       const keys::KeyFileSettings& settings,
                                       std::unique_ptr<Reference>* out) {
  auto ref = std::make_unique<Reference>();
  ref->relationship = logical.name;
  const std::string refused = "Table " + Quoted(table.name) + " cannot be written: its index " +
                              Quoted(logical.name) + " enforces a relationship ";
  Database::Rep* rep = context->rep;
  for (const CatalogObject& object : rep->objects) {
    if (object.type == kObjectTable &&
        static_cast<uint32_t>(object.id & 0x00FFFFFF) == logical.related_table) {
      ref->table = object.name;
    }
  }
  if (ref->table.empty()) {
    return Status::NotSupported(refused + "with a table the catalogue does not list (page " +
                                std::to_string(logical.related_table) + ")");
  }
  std::shared_ptr<const TableDef> other;
  JET_RETURN_IF_ERROR(rep->TableDefAt(logical.related_table, ref->table, &other));
  const IndexDef* target = nullptr;
  for (const IndexDef& candidate : other->indexes) {
    if (static_cast<int64_t>(candidate.number) == logical.related_index) target = &candidate;
  }
  if (target == nullptr || target->real_index >= other->real_indexes.size() ||
      logical.real_index >= table.real_indexes.size()) {
    return Status::NotSupported(refused + "through an index " + Quoted(ref->table) +
                                " does not have");
  }
  JET_RETURN_IF_ERROR(keys::PlanRowKey(*other, target->real_index, settings, &ref->plan));
  // The referenced index's columns take their values from this table's columns, in order.
  const std::vector<IndexColumn>& ours = table.real_indexes[logical.real_index].columns;
  if (ours.size() != ref->plan.columns.size()) {
    return Status::NotSupported(refused + "whose columns do not pair with those of " +
                                Quoted(ref->table));
  }
  for (std::size_t k = 0; k < ours.size(); ++k) {
    const ColumnDef* column = table.FindColumnByNumber(ours[k].column_number);
    if (column == nullptr) return Status::NotSupported(refused + "over a missing column");
    ref->plan.columns[k].value_index = static_cast<std::size_t>(column - table.columns.data());
    ref->plan.columns[k].name = column->name;
  }
  ref->store = std::make_unique<ReadOnlyStore>(context->space);
  ref->tree = std::make_unique<keys::IndexTreeWriter>(
      ref->store.get(), other->tdef_page, other->real_indexes[target->real_index].root_page,
      context->layout().page_size);
  *out = std::move(ref);
  return Status::OK();
}

Status IndexMaintenance::ForTable(WriteContext* context, const TableDef& table,
                                  std::unique_ptr<IndexMaintenance>* out) {
  const Layout& layout = context->layout();
  if (layout.page_size != keys::kIndexPageSize || layout.jet3) {
    return Status::NotSupported("Table " + Quoted(table.name) +
                                " cannot be written: its indexes are in the Access 97 layout");
  }
  // A writer that stopped in the middle of a page split left the pages' former bytes.
  // (Inside a transaction the journal file is the transaction's; the lock was taken, and
  // any split's journal applied, before it began writing.)
  bool recovered = false;
  if (!context->rep->pager->buffering()) {
    JET_RETURN_IF_ERROR(RecoverStoppedChange(context, &recovered));
  }
  keys::KeyFileSettings settings;
  settings.format = layout.format;
  settings.database_order = {context->rep->info.sort_lcid, context->rep->info.sort_version};

  std::unique_ptr<IndexMaintenance> m(new IndexMaintenance());
  m->context_ = context;
  for (const IndexDef& logical : table.indexes) {
    // The referencing side of an enforced relationship.
    if (logical.kind == IndexKind::kForeignKey && logical.related_role == 2) {
      std::unique_ptr<Reference> ref;
      JET_RETURN_IF_ERROR(PlanReference(context, table, logical, settings, &ref));
      m->references_.push_back(std::move(ref));
    }
  }
  for (std::size_t i = 0; i < table.real_indexes.size(); ++i) {
    const RealIndexDef& def = table.real_indexes[i];
    auto index = std::make_unique<Index>();
    JET_RETURN_IF_ERROR(keys::PlanRowKey(table, i, settings, &index->plan));
    index->unique = (def.flags & kIndexUnique) != 0;
    index->required = (def.flags & kIndexRequired) != 0;
    index->ignore_nulls = (def.flags & kIndexIgnoreNulls) != 0;
    for (const IndexDef& logical : table.indexes) {
      if (logical.real_index == i && table.IsPrimaryKey(logical)) {
        index->unique = index->required = true;
      }
    }
    if (def.root_page == 0 || def.root_page >= context->space->page_count()) {
      return Status::Corruption(index->plan.index_name + " has its root at page " +
                                std::to_string(def.root_page) + ", outside the file");
    }
    index->store = std::make_unique<SpaceStore>(context, def.usage_map);
    index->tree = std::make_unique<keys::IndexTreeWriter>(index->store.get(), table.tdef_page,
                                                          def.root_page, layout.page_size);
    m->unique_counts_.push_back(def.unique_count);
    m->indexes_.push_back(std::move(index));
  }
  *out = std::move(m);
  return Status::OK();
}

Status IndexMaintenance::Recheck() {
  prepared_ = false;
  // Another program's writer may have stopped half way through a split while the lock was
  // let go; its pages go back to how they were before any of them is read or written here.
  bool recovered = false;
  JET_RETURN_IF_ERROR(RecoverStoppedChange(context_, &recovered));
  for (auto& index : indexes_) {
    if (recovered) {
      index->tree->DropCache();
    } else {
      index->tree->Recheck();
    }
  }
  return Status::OK();
}

Status IndexMaintenance::Prepare(const std::vector<Value>& row) {
  prepared_ = false;
  for (auto& index : indexes_) {
    JET_RETURN_IF_ERROR(keys::BuildRowKey(index->plan, row, &index->key));
    const keys::RowKey& key = index->key;
    if (key.any_null && index->required) {
      return Status::Constraint("Column " + Quoted(index->plan.columns[key.first_null].name) +
                                    " must have a value: it is part of " + index->plan.index_name,
                                3314);
    }
    // Ignore-nulls indexes leave out rows Null in every key column only; Access-made
    // multi-column indexes list rows that are Null in some of them.
    index->skip = index->ignore_nulls && key.all_null;
    if (index->skip) continue;
    bool found = false;
    JET_RETURN_IF_ERROR(index->tree->HasKey(key.key, &found));
    // Many all-Null rows may share a unique index.
    if (found && index->unique && !key.all_null) {
      return Status::Constraint("The row duplicates a value of " + index->plan.index_name +
                                ", which allows each value only once");
    }
    index->new_distinct = !found;
  }
  for (auto& ref : references_) {
    JET_RETURN_IF_ERROR(keys::BuildRowKey(ref->plan, row, &ref->key));
    // A row whose reference is (partly) Null refers to nothing.
    if (ref->key.any_null) continue;
    // The other table may have changed since the last row: read its pages afresh.
    ref->tree->DropCache();
    bool found = false;
    JET_RETURN_IF_ERROR(ref->tree->HasKey(ref->key.key, &found));
    if (!found) {
      std::string columns;
      for (const auto& c : ref->plan.columns) {
        columns += (columns.empty() ? "" : ", ") + Quoted(c.name);
      }
      return Status::Constraint("The row's " + columns + " must match a row of table " +
                                    Quoted(ref->table) + " (relationship " +
                                    Quoted(ref->relationship) + "), and none does",
                                3201);
    }
  }
  prepared_ = true;
  return Status::OK();
}

Status IndexMaintenance::Apply(RowRef where) {
  if (!prepared_) {
    return Status::InvalidArgument("Index entries can only be added after a successful Prepare");
  }
  prepared_ = false;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    Index& index = *indexes_[i];
    if (index.skip) continue;
    Status s = index.tree->Insert(index.key.key, where.page, where.row);
    if (!s.ok()) {
      return Status(s.code(), s.number(),
                    "Adding the row to " + index.plan.index_name + " failed: " + s.message());
    }
    if (index.new_distinct) ++unique_counts_[i];
  }
  return Status::OK();
}

Status IndexMaintenance::Complete(const std::vector<Value>& row, RowRef where) {
  prepared_ = false;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    Index& index = *indexes_[i];
    JET_RETURN_IF_ERROR(keys::BuildRowKey(index.plan, row, &index.key));
    if (index.ignore_nulls && index.key.all_null) continue;
    bool found = false;
    JET_RETURN_IF_ERROR(index.tree->HasKey(index.key.key, &found));
    Status s = index.tree->Insert(index.key.key, where.page, where.row);
    // InvalidArgument: this very entry is there already.
    if (!s.ok() && s.code() != StatusCode::kInvalidArgument) {
      return Status(s.code(), s.number(),
                    "Completing " + index.plan.index_name + " failed: " + s.message());
    }
    if (s.ok() && !found) ++unique_counts_[i];
  }
  return Status::OK();
}

}  // namespace jet::write
