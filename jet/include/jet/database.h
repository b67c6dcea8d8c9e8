// Copyright 2026 Harrowfen. All rights reserved.
//
// Database: an open Access file. Open it, look at the catalogue and table definitions,
// and read rows through a RowCursor.
//
//   jet::OpenOptions options;
//   options.password = "secret";
//   std::unique_ptr<jet::Database> db;
//   jet::Status s = jet::Database::Open("/data/a.mdb", options, &db);
//   std::shared_ptr<const jet::TableDef> table;
//   s = db->GetTable("Customers", &table);
//   std::unique_ptr<jet::RowCursor> rows;
//   s = db->NewCursor(table, &rows);
//   while (rows->Next()) { const jet::Value& v = rows->value(0); ... }
//   if (!rows->status().ok()) ...

#ifndef TABLOQUILL_JET_DATABASE_H_
#define TABLOQUILL_JET_DATABASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/env.h"
#include "jet/format.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet {

struct OpenOptions {
  OpenOptions() = default;
  OpenOptions(const OpenOptions&) = default;
  OpenOptions(OpenOptions&&) = default;
  OpenOptions& operator=(const OpenOptions&) = default;
  OpenOptions& operator=(OpenOptions&&) = default;
  ~OpenOptions();  // overwrites the password's memory, copies and moved-from ones too

  // The database password of an .mdb or the password of an encrypted .accdb; ignored
  // when the file has none. The engine keeps no copy once the file is open.
  std::string password;
  bool read_only = true;  // open the file for reading only
  Env* env = nullptr;     // Env::Default() when null; must outlive the Database
  // The most pages the file may grow to; 0, or more than MaxPageCount of its format, means
  // that figure. A change that would take the file past it is refused (kErrDatabaseFull).
  // Smaller values let tests reach the limit quickly.
  uint32_t page_limit = 0;
};

// Error number of a change refused because the file would grow past its size limit.
inline constexpr int kErrDatabaseFull = 3183;

// How the pages of a file are encrypted.
enum class Encryption : uint8_t {
  kNone,
  kJetRc4,        // .mdb "encoded" database: RC4 with the database key, no password
  kRc4CryptoApi,  // .accdb, Access 2007 and the "legacy encryption" option
  kAgile,         // .accdb, Access 2010 and later (AES)
};

struct DatabaseInfo {
  FileFormat format = FileFormat::kJet4;
  uint32_t page_size = 4096;
  uint32_t page_count = 0;
  uint16_t code_page = 0;
  uint16_t sort_lcid = 0;
  uint8_t sort_version = 0;
  double creation_date = 0;
  bool has_password = false;  // opening needs a password (.mdb password or encrypted .accdb)
  Encryption encryption = Encryption::kNone;
  std::string cipher;  // the page cipher for messages, e.g. "Agile AES-256/SHA512"; "" if none
};

// Catalogue object types (MSysObjects.Type).
inline constexpr int16_t kObjectTable = 1;
inline constexpr int16_t kObjectDatabase = 2;
inline constexpr int16_t kObjectContainer = 3;
inline constexpr int16_t kObjectOdbcLink = 4;
inline constexpr int16_t kObjectQuery = 5;
inline constexpr int16_t kObjectLinkedTable = 6;
inline constexpr int16_t kObjectRelationship = 8;
// Catalogue flag bits that mark system objects.
inline constexpr uint32_t kObjectFlagSystem = 0x80000000u;
inline constexpr uint32_t kObjectFlagAccessSystem = 0x00000002u;

// One row of MSysObjects.
struct CatalogObject {
  int32_t id = 0;  // for tables: the first TDEF page
  int32_t parent_id = 0;
  std::string name;
  int16_t type = 0;
  uint32_t flags = 0;
  double date_create = 0;
  double date_update = 0;
  std::string foreign_name;  // linked tables: the name in the other database
  std::string database;      // linked tables: the other database's path
  std::string connect;       // ODBC links: the connection string
};

// One line of the tables schema: kind is "TABLE", "SYSTEM TABLE", "ACCESS TABLE",
// "LINK", "PASS-THROUGH" or "VIEW".
struct TableEntry {
  std::string name;
  std::string kind;
  int32_t id = 0;
};

// Reads the rows of one table in physical order.
class RowCursor {
 public:
  virtual ~RowCursor();
  // Moves to the next live row; false at the end or after an error (see status()).
  virtual bool Next() = 0;
  virtual const Status& status() const = 0;
  // Values in TableDef::columns order; valid until the next call of Next().
  virtual const std::vector<Value>& values() const = 0;
  const Value& value(size_t i) const { return values()[i]; }
  // Where the current row is stored.
  virtual RowRef position() const = 0;
};

class Database {
 public:
  // Opens path. Errors: NotFound (no such file), NotSupported (not a database, format
  // or encryption not handled), Permission (missing or wrong password), Corruption
  // (a damaged structure, naming the page), IOError, Locked.
  static Status Open(const std::string& path, const OpenOptions& options,
                     std::unique_ptr<Database>* result);
  ~Database();

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const DatabaseInfo& info() const;
  // Every row of the catalogue, in physical order.
  const std::vector<CatalogObject>& objects() const;
  // The tables schema: tables, system tables, links and select queries.
  std::vector<TableEntry> Tables() const;
  // Names of the user tables (kind "TABLE"), sorted case-insensitively.
  std::vector<std::string> UserTableNames() const;

  // The definition of a table, link-free, looked up case-insensitively.
  Status GetTable(std::string_view name, std::shared_ptr<const TableDef>* table);
  // The definition stored at a TDEF page (system tables included).
  Status GetTableAt(uint32_t tdef_page, std::string_view name,
                    std::shared_ptr<const TableDef>* table);

  Status NewCursor(std::shared_ptr<const TableDef> table, std::unique_ptr<RowCursor>* cursor);

  // Releases the file; later calls fail. Also done by the destructor.
  Status Close();

  // The state behind the database; defined and reached only inside the engine.
  class Rep;

 private:
  friend Rep* RepOf(const Database& db);
  explicit Database(std::unique_ptr<Rep> rep);
  std::unique_ptr<Rep> rep_;
};

// Compares names as Access does for ordering: case-insensitively (ASCII letters).
int CompareNames(std::string_view a, std::string_view b);

}  // namespace jet

#endif  // TABLOQUILL_JET_DATABASE_H_
