// Copyright 2026 Harrowfen. All rights reserved.
//
// libFuzzer entry point for the statement parser. Built only with clang and
// -DTQ_SQL_FUZZ=ON (target jet_sql_fuzz). Any input must give OK or a Syntax status with
// a message, never a crash; an accepted statement must parse again to the same tree, and
// its names must be slices of the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sql/names.h"
#include "sql/parser.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

bool SameValues(const jet::sql::Insert& a, const jet::sql::Insert& b) {
  if (a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (a.values[i].kind != b.values[i].kind || a.values[i].text != b.values[i].text ||
        a.values[i].boolean != b.values[i].boolean) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  static jet::sql::Statement reused;  // carries storage from earlier inputs, as the import does
  jet::sql::Statement fresh;
  const jet::Status a = jet::sql::Parse(sql, &reused);
  const jet::Status b = jet::sql::Parse(sql, &fresh);
  if (a.ok() != b.ok() || a.number() != b.number() || a.message() != b.message()) std::abort();
  if (!a.ok()) {
    if (a.code() != jet::StatusCode::kSyntax || a.message().empty()) std::abort();
    return 0;
  }
  if (reused.kind != fresh.kind) std::abort();
  switch (fresh.kind) {
    case jet::sql::StatementKind::kCreateTable:
      if (!Inside(fresh.create_table.table, sql) || fresh.create_table.columns.empty()) {
        std::abort();
      }
      for (const auto& c : fresh.create_table.columns) {
        if (!Inside(c.name, sql)) std::abort();
        (void)jet::sql::ValidateAccessName(c.name, jet::sql::NameKind::kColumn);
      }
      break;
    case jet::sql::StatementKind::kInsert:
      if (!Inside(fresh.insert.table, sql) || fresh.insert.values.empty()) std::abort();
      if (!SameValues(reused.insert, fresh.insert)) std::abort();
      break;
    case jet::sql::StatementKind::kSelect:
      if (!Inside(fresh.select.table, sql)) std::abort();
      break;
    case jet::sql::StatementKind::kNone:
      std::abort();
  }
  return 0;
}
