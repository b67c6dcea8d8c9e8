// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_index_bench: how fast rows are appended to a table with an AutoNumber primary key
// and one text index, every index kept right. Whole inserts are committed in groups of
// TQ_GROUP_ROWS rows (default 50,000, as the import does; 0: each insert written through).
//
// The table: a copy of a corpus table (Long "id", Text "data", primary key on id) whose
// second index is pointed at "data" and whose id becomes an AutoNumber, the index then
// refilled from the table's rows. Text values come in random key order.
//
//   jet_index_bench [rows] [work folder] [ascending]   (TQ_SHARED_DIR names the shared folder)
//
// With "ascending" the text values come in key order instead (a file sorted on the indexed
// column): every entry then goes to the index's last leaf.
//
// Prints rows per second for the index work alone (entries for rows not really stored)
// and, when the engine has a table writer, for whole inserts; and peak memory.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/coding.h"
#include "core/database_rep.h"
#include "core/undo_journal.h"
#include "jet/database.h"
#include "jet/transaction.h"
#include "keys/index_insert.h"
#include "keys/index_page.h"
#include "keys/row_key.h"
#include "write/allocation_note.h"
#include "write/index_maintenance.h"
#include "write/page_space.h"
#if __has_include("jet/table_writer.h")
#include "jet/table_writer.h"
#define TQ_BENCH_TABLE_WRITER 1
#else
#define TQ_BENCH_TABLE_WRITER 0
#endif

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kCorpusFile = "jackcess/V2010/indexTestV2010.accdb";
constexpr const char* kTable = "Table2";

int Fail(const std::string& what, const jet::Status& s) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), s.ToString().c_str());
  return 1;
}

class PageStore : public jet::keys::IndexPageStore {
 public:
  explicit PageStore(jet::write::PageSpace* space) : space_(space) {}
  jet::Status ReadPage(uint32_t page, uint8_t* buf) override {
    return space_->ReadPage(page, reinterpret_cast<char*>(buf));
  }
  jet::Status WritePage(uint32_t page, const uint8_t* buf) override {
    return space_->WritePage(page, reinterpret_cast<const char*>(buf));
  }
  jet::Status AddPage(const uint8_t*, uint32_t*) override {
    return jet::Status::NotSupported("a refill of a few rows needs no new page");
  }

 private:
  jet::write::PageSpace* space_;
};

// Turns the copy's Table2 into: id AutoNumber primary key, a plain index on data.
jet::Status PrepareTable(const std::string& path) {
  jet::OpenOptions options;
  options.read_only = false;
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Open(path, options, &db));
  std::shared_ptr<const jet::TableDef> def;
  JET_RETURN_IF_ERROR(db->GetTable(kTable, &def));
  const jet::ColumnDef* id = def->FindColumn("id");
  const jet::ColumnDef* data = def->FindColumn("data");
  if (!id || !data || def->real_indexes.size() != 2 || def->tdef_pages.size() != 1) {
    return jet::Status::NotSupported("the corpus table is not the one expected");
  }
  jet::write::PageSpace space(RepOf(*db));
  JET_RETURN_IF_ERROR(space.Refresh());
  const jet::Layout& l = RepOf(*db)->layout;
  std::string page(l.page_size, '\0');
  JET_RETURN_IF_ERROR(space.ReadPage(def->tdef_page, page.data()));

  // Highest id so far: where the AutoNumber goes on from.
  uint32_t max_id = 0;
  std::unique_ptr<jet::RowCursor> rows;
  JET_RETURN_IF_ERROR(db->NewCursor(def, &rows));
  struct Row {
    std::string text;
    int64_t id;
    jet::RowRef where;
  };
  std::vector<Row> existing;
  while (rows->Next()) {
    const auto& v = rows->values();
    const size_t id_at = static_cast<size_t>(id - def->columns.data());
    const size_t data_at = static_cast<size_t>(data - def->columns.data());
    max_id = std::max<uint32_t>(max_id, static_cast<uint32_t>(v[id_at].as_int()));
    existing.push_back({std::string(v[data_at].bytes()), v[id_at].as_int(), rows->position()});
  }
  JET_RETURN_IF_ERROR(rows->status());

  const size_t columns_at = l.tdef_header_size + l.real_index_stat_size * 2;
  size_t at = columns_at + l.column_size * def->columns.size();
  for (size_t i = 0; i < def->columns.size(); ++i) at += 2 + jet::Get16(page.data() + at);
  const size_t real0 = at;
  for (size_t i = 0; i < def->columns.size(); ++i) {
    char* desc = page.data() + columns_at + l.column_size * i;
    if (jet::Get16(desc + l.col_number) == id->number) desc[l.col_flags] |= jet::kColumnAutoNumber;
  }
  const bool index0_is_plain = (def->real_indexes[0].flags & jet::kIndexUnique) == 0;
  if (!index0_is_plain) return jet::Status::NotSupported("index 0 is not the plain one");
  jet::Put16(page.data() + real0 + 4, data->number);
  jet::Put32(page.data() + l.tdef_autonumber, max_id);
  jet::Put32(page.data() + l.tdef_header_size + 4, 0);  // unique count of index 0

  // The index on data refilled from the rows.
  std::vector<uint8_t> empty = jet::keys::EmptyIndexPage(def->tdef_page);
  JET_RETURN_IF_ERROR(
      space.WritePage(def->real_indexes[0].root_page, reinterpret_cast<char*>(empty.data())));
  jet::TableDef changed = *def;
  changed.real_indexes[0].columns = {jet::IndexColumn{data->number, true}};
  jet::keys::KeyFileSettings settings;
  settings.format = l.format;
  settings.database_order = {db->info().sort_lcid, db->info().sort_version};
  jet::keys::RowKeyPlan plan;
  JET_RETURN_IF_ERROR(jet::keys::PlanRowKey(changed, 0, settings, &plan));
  PageStore store(&space);
  jet::keys::IndexTreeWriter tree(&store, def->tdef_page, def->real_indexes[0].root_page);
  uint32_t distinct = 0;
  for (const Row& r : existing) {
    std::vector<jet::Value> values(def->columns.size());
    values[static_cast<size_t>(data - def->columns.data())] =
        jet::Value::Bytes(jet::ValueKind::kText, r.text);
    jet::keys::RowKey key;
    JET_RETURN_IF_ERROR(jet::keys::BuildRowKey(plan, values, &key));
    bool found = false;
    JET_RETURN_IF_ERROR(tree.HasKey(key.key, &found));
    if (!found) ++distinct;
    JET_RETURN_IF_ERROR(tree.Insert(key.key, r.where.page, r.where.row));
  }
  jet::Put32(page.data() + l.tdef_header_size + 4, distinct);
  return space.WritePage(def->tdef_page, page.data());
}

bool g_ascending = false;

std::string TextFor(uint64_t i) {
  uint64_t x = i * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  if (g_ascending) x = i;
  char buf[40];
  std::snprintf(buf, sizeof buf, "Customer %08llX",
                static_cast<unsigned long long>(x & 0xFFFFFFFF));
  return buf;
}

// Seconds of processor time used so far (user + system): the machine may be shared, so
// wall-clock rates alone say little.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int IndexOnly(const std::string& path, uint64_t n) {
  jet::OpenOptions options;
  options.read_only = false;
  std::unique_ptr<jet::Database> db;
  jet::Status s = jet::Database::Open(path, options, &db);
  if (!s.ok()) return Fail("open", s);
  std::shared_ptr<const jet::TableDef> def;
  s = db->GetTable(kTable, &def);
  if (!s.ok()) return Fail("table", s);
  jet::write::PageSpace space(RepOf(*db));
  s = space.Refresh();
  if (!s.ok()) return Fail("space", s);
  jet::write::WriteContext context{RepOf(*db), &space};
  std::unique_ptr<jet::write::IndexMaintenance> indexes;
  s = jet::write::IndexMaintenance::ForTable(&context, *def, &indexes);
  if (!s.ok()) return Fail("indexes", s);
  const size_t id_at = static_cast<size_t>(def->FindColumn("id") - def->columns.data());
  const size_t data_at = static_cast<size_t>(def->FindColumn("data") - def->columns.data());
  std::vector<jet::Value> values(def->columns.size());
  std::string text;
  const auto start = Clock::now();
  const double cpu_start = CpuSeconds();
  for (uint64_t i = 0; i < n; ++i) {
    text = TextFor(i);
    values[id_at] = jet::Value::Integer(jet::ValueKind::kLong, static_cast<int64_t>(1000 + i));
    values[data_at] = jet::Value::Bytes(jet::ValueKind::kText, text);
    s = indexes->Prepare(values);
    if (s.ok()) {
      // Pointers to pages past the table's own: the entries are never followed here.
      s = indexes->Apply(
          jet::RowRef{static_cast<uint32_t>(200000 + i / 64), static_cast<uint8_t>(i % 64)});
    }
    if (!s.ok()) return Fail("row " + std::to_string(i), s);
  }
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu_start;
  std::printf(
      "index work only: %llu rows in %.2f s = %.0f rows/s; %.0f rows per CPU second "
      "(2 indexes, write-through; text values in %s order)\n",
      static_cast<unsigned long long>(n), secs, n / secs, n / cpu, g_ascending ? "key" : "random");
  return 0;
}

#if TQ_BENCH_TABLE_WRITER
int WholeInserts(const std::string& path, uint64_t n) {
  jet::OpenOptions options;
  options.read_only = false;
  std::unique_ptr<jet::Database> db;
  jet::Status s = jet::Database::Open(path, options, &db);
  if (!s.ok()) return Fail("open", s);
  std::unique_ptr<jet::TableWriter> writer;
  s = jet::TableWriter::Open(db.get(), kTable, &writer);
  if (!s.ok()) return Fail("writer", s);
  const jet::TableDef& def = writer->table();
  const size_t data_at = static_cast<size_t>(def.FindColumn("data") - def.columns.data());
  std::vector<jet::Value> values(def.columns.size());
  std::string text;
  // Rows per transaction, as the import commits them (TQ_GROUP_ROWS; 0: every insert on
  // its own, written through).
  const char* group_env = std::getenv("TQ_GROUP_ROWS");
  const uint64_t group = group_env && *group_env ? std::strtoull(group_env, nullptr, 10) : 50000;
  const auto start = Clock::now();
  const double cpu_start = CpuSeconds();
  for (uint64_t i = 0; i < n; ++i) {
    if (group > 0 && i % group == 0) {
      s = jet::BeginTransaction(db.get());
      if (!s.ok()) return Fail("begin", s);
    }
    text = TextFor(i);
    values[data_at] = jet::Value::Bytes(jet::ValueKind::kText, text);
    s = writer->Insert(values);
    if (!s.ok()) return Fail("row " + std::to_string(i), s);
    if (group > 0 && (i + 1 == n || (i + 1) % group == 0)) {
      s = jet::CommitTransaction(db.get());
      if (!s.ok()) return Fail("commit", s);
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu_start;
  std::printf(
      "whole inserts: %llu rows in %.2f s = %.0f rows/s; %.0f rows per CPU second "
      "(AutoNumber key + text index; text values in %s order; %llu rows per commit)\n",
      static_cast<unsigned long long>(n), secs, n / secs, n / cpu, g_ascending ? "key" : "random",
      static_cast<unsigned long long>(group ? group : 1));
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  g_ascending = argc > 3 && std::string(argv[3]) == "ascending";
  const char* shared = std::getenv("TQ_SHARED_DIR");
  if (!shared || !*shared) {
    std::fprintf(stderr, "set TQ_SHARED_DIR to the shared folder (it holds the corpus)\n");
    return 2;
  }
  const fs::path source = fs::path(shared) / "corpus" / kCorpusFile;
  int rc = 0;
  for (int pass = 0; pass < 1 + TQ_BENCH_TABLE_WRITER && rc == 0; ++pass) {
    const fs::path copy = work / ("jet_index_bench_" + std::to_string(pass) + ".accdb");
    std::error_code ec;
    fs::remove(copy, ec);
    fs::copy_file(source, copy, ec);
    if (ec) {
      std::fprintf(stderr, "copy %s: %s\n", source.c_str(), ec.message().c_str());
      return 1;
    }
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    jet::Status s = PrepareTable(copy.string());
    if (!s.ok()) return Fail("prepare", s);
#if TQ_BENCH_TABLE_WRITER
    rc = pass == 0 ? IndexOnly(copy.string(), n) : WholeInserts(copy.string(), n);
#else
    rc = IndexOnly(copy.string(), n);
#endif
    std::printf("  file %.1f MB\n", static_cast<double>(fs::file_size(copy)) / 1e6);
    fs::remove(copy, ec);
    // The index-only pass writes without a session, which would remove these on closing.
    fs::remove(jet::UndoJournalPath(copy.string()), ec);
    fs::remove(jet::write::AllocationNotePath(copy.string()), ec);
  }
  std::printf("peak memory: %.1f MB\n", PeakKb() / 1024.0);
  return rc;
}
