// Copyright 2026 Harrowfen. All rights reserved.
//
// The state behind a Database, shared with the engine's other layers (writing,
// indexes, crypto, the checker): the page layer, the parsed header and the catalogue.
// Internal to the engine: its clients see only jet/database.h.

#ifndef TABLOQUILL_JET_CORE_DATABASE_REP_H_
#define TABLOQUILL_JET_CORE_DATABASE_REP_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/header.h"
#include "core/layout.h"
#include "core/pager.h"
#include "jet/database.h"

namespace jet {

namespace write {
class WriteSession;
}  // namespace write

class Database::Rep {
 public:
  Env* env = nullptr;
  std::string path;
  bool read_only = true;
  std::unique_ptr<Pager> pager;
  HeaderInfo header;
  Layout layout = Layout::For(FileFormat::kJet4);
  DatabaseInfo info;
  std::vector<CatalogObject> objects;
  std::map<int32_t, std::string> object_properties;  // tables' LvProp blobs, by object id
  int32_t tables_container = 0x0F000001;             // Id of the "Tables" container
  std::map<uint32_t, std::shared_ptr<const TableDef>> table_defs;  // by TDEF page
  bool closed = false;

  // Code page for 8-bit text (Jet 3); 1252 when the header leaves it open.
  uint16_t code_page() const { return header.code_page ? header.code_page : 1252; }
  Status CheckOpen() const;
  Status LoadCatalog();
  Status TableDefAt(uint32_t page, const std::string& name, std::shared_ptr<const TableDef>* def);

  // The writers' shared state (their lock and page allocator), made by the write layer on
  // first use and released before the file closes. Null until then.
  using WriteSessionPtr = std::unique_ptr<write::WriteSession, void (*)(write::WriteSession*)>;
  write::WriteSession* write_session() const { return write_session_.get(); }
  void set_write_session(WriteSessionPtr session) { write_session_ = std::move(session); }
  void ReleaseWriteSession() { write_session_.reset(); }

 private:
  WriteSessionPtr write_session_{nullptr, nullptr};
};

// The state behind db, for the engine's own layers.
inline Database::Rep* RepOf(const Database& db) { return db.rep_.get(); }

// The kind of a catalogue object in the tables schema, or "" when it is not listed.
std::string TableKindOf(const CatalogObject& object, int32_t tables_container);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_DATABASE_REP_H_
