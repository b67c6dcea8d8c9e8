// Copyright 2026 Harrowfen. All rights reserved.
//
// Making new things: empty databases and new tables.
//
//   jet::NewDatabaseOptions options;              // Jet 4 .mdb unless format says otherwise
//   jet::Status s = jet::CreateDatabase("/data/new.mdb", options);
//
//   jet::NewTable design;
//   design.name = "Contacts";
//   design.columns = {{"Id", jet::ColumnType::kLong}, {"Name", jet::ColumnType::kText, 50}};
//   design.primary_key = {"Id"};
//   s = jet::CreateTable(db.get(), design);       // db opened with read_only = false
//
// Every name is checked against Access's rules before anything is written; a refused
// table leaves the file exactly as it was.

#ifndef TABLOQUILL_JET_CREATE_H_
#define TABLOQUILL_JET_CREATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/env.h"
#include "jet/format.h"
#include "jet/status.h"

namespace jet {

struct NewDatabaseOptions {
  NewDatabaseOptions() = default;
  NewDatabaseOptions(const NewDatabaseOptions&) = default;
  NewDatabaseOptions(NewDatabaseOptions&&) = default;
  NewDatabaseOptions& operator=(const NewDatabaseOptions&) = default;
  NewDatabaseOptions& operator=(NewDatabaseOptions&&) = default;
  ~NewDatabaseOptions();  // overwrites the password's memory

  FileFormat format = FileFormat::kJet4;  // kJet4 (.mdb) or kAce14 (.accdb)
  // .mdb: the database password (up to 20 characters). .accdb: the password that
  // encrypts every page (Agile AES-256/SHA-512), as Access 2010 and later do. Empty: none.
  std::string password;
  Env* env = nullptr;  // Env::Default() when null
  double now = 0;      // creation time as an Access date (local time); 0 = the clock
};

// The format a new file gets from its extension: .mdb is Jet 4, .accdb is ACE.
// InvalidArgument for any other extension.
Status FormatForPath(const std::string& path, FileFormat* format);

// Writes a new, empty database at path with the system tables a fresh database needs.
// Refuses (IOError) to replace an existing file.
Status CreateDatabase(const std::string& path, const NewDatabaseOptions& options);

struct NewColumn {
  std::string name;
  ColumnType type = ColumnType::kText;
  // Text: characters, 1 to 255; 0 means 255, as Access gives a text column declared
  // without a length. Binary: bytes, 1 to 510; 0 means 510. Ignored for the other types.
  uint16_t size = 0;
  bool autonumber = false;  // Long Integer columns only
  uint8_t precision = 18;   // Decimal: digits, 1 to 28
  uint8_t scale = 0;        // Decimal: digits after the point, 0 to precision
};

struct NewTable {
  std::string name;
  std::vector<NewColumn> columns;
  std::vector<std::string> primary_key;  // column names; empty for none
};

// Error number of a table or column name that is already taken.
inline constexpr int kErrNameTaken = 3010;

// Creates an empty table in a database opened for writing. Checks first, writing nothing
// on failure: names by Access's rules (InvalidArgument), a table name already used by a
// table or query (letter case ignored, Constraint kErrNameTaken), duplicate or empty
// column names, 1 to 255 columns, a table name the catalogue's index cannot key exactly.
Status CreateTable(Database* db, const NewTable& design);

}  // namespace jet

#endif  // TABLOQUILL_JET_CREATE_H_
