// Copyright 2026 Harrowfen. All rights reserved.
//
// libFuzzer entry point for the database reader: the input is a whole database file, held
// in a memory Env so nothing touches the disk. It is opened, its tables listed, every
// table's definition and every row read (memos and long binary values included), and the
// structural check run over it. A damaged file may fail with any Status that names the
// fault; a crash, a sanitizer report, a hang or a huge allocation is a finding.
// Built with -DTQ_JET_FUZZ=ON (clang only, target jet_reader_fuzz).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/env.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace {

// A failed Status must say what went wrong.
void ExpectClean(const jet::Status& s) {
  if (!s.ok() && s.message().empty()) std::abort();
}

// Turns a value into text as the dump does, so every formatter sees hostile values too.
size_t Consume(const jet::Value& v) {
  switch (v.kind()) {
    case jet::ValueKind::kMoney:
      return jet::FormatMoney(v.as_int()).size();
    case jet::ValueKind::kBigInt:
      return jet::FormatBigInt(v.as_int()).size();
    case jet::ValueKind::kDateTime:
      return jet::FormatDateTime(v.as_double()).size();
    case jet::ValueKind::kNumeric:
      return jet::FormatDecimal(v.decimal()).size();
    case jet::ValueKind::kGuid:
      if (v.bytes().size() != 16) std::abort();
      return jet::FormatGuid(v.bytes()).size();
    case jet::ValueKind::kBinary:
    case jet::ValueKind::kUnsupported:
      return jet::ToHex(v.bytes()).size();
    case jet::ValueKind::kText: {
      size_t sum = 0;
      for (const char c : v.bytes()) sum += static_cast<unsigned char>(c);
      return sum;
    }
    default:
      return static_cast<size_t>(v.as_int());
  }
}

jet::Status ReadTable(jet::Database* db, const std::shared_ptr<const jet::TableDef>& def,
                      size_t* sink) {
  for (const jet::ColumnDef& c : def->columns) {
    *sink += c.name.size() + std::string_view(jet::ColumnTypeName(c)).size();
    if (def->FindColumn(c.name) == nullptr) std::abort();
  }
  for (const jet::IndexDef& index : def->indexes) {
    *sink += index.name.size() + (def->IsUnique(index) ? 1 : 0);
  }
  std::unique_ptr<jet::RowCursor> cursor;
  JET_RETURN_IF_ERROR(db->NewCursor(def, &cursor));
  while (cursor->Next()) {
    const auto& values = cursor->values();
    if (values.size() != def->columns.size()) std::abort();
    for (const jet::Value& v : values) *sink += Consume(v);
  }
  return cursor->status();
}

void ReadEverything(jet::Database* db, size_t* sink) {
  for (const jet::TableEntry& t : db->Tables()) *sink += t.name.size() + t.kind.size();
  for (const std::string& name : db->UserTableNames()) {
    std::shared_ptr<const jet::TableDef> def;
    const jet::Status s = db->GetTable(name, &def);
    ExpectClean(s);
    if (s.ok()) ExpectClean(ReadTable(db, def, sink));
  }
  // System tables too, each through its definition page.
  for (const jet::CatalogObject& obj : db->objects()) {
    if (obj.type != jet::kObjectTable) continue;
    std::shared_ptr<const jet::TableDef> def;
    const jet::Status s = db->GetTableAt(static_cast<uint32_t>(obj.id) & 0xFFFFFF, obj.name, &def);
    ExpectClean(s);
    if (s.ok()) ExpectClean(ReadTable(db, def, sink));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static jet::Env* const env = jet::NewMemEnv().release();
  static size_t sink = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!jet::WriteWholeFile(env, "input.db", bytes).ok()) std::abort();

  jet::OpenOptions options;
  options.env = env;
  // The password of the encrypted seed, so that its pages are decrypted and read; files
  // without a password ignore it.
  options.password = "fuzz";
  std::unique_ptr<jet::Database> db;
  const jet::Status opened = jet::Database::Open("input.db", options, &db);
  ExpectClean(opened);
  if (!opened.ok()) return 0;
  sink += db->info().page_count;
  ReadEverything(db.get(), &sink);

  jet::CheckReport report;
  const jet::Status checked = jet::CheckDatabase(db.get(), jet::CheckOptions(), &report);
  ExpectClean(checked);
  if (checked.ok()) sink += report.Summary().size();
  ExpectClean(db->Close());
  return 0;
}
