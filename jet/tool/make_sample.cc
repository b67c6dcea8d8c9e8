// Copyright 2026 Harrowfen. All rights reserved.
//
// make_sample: writes the sample database shipped beside the program, with the engine
// itself, so the append mode can be tried on it.
//
//   make_sample OUTPUT.mdb
//
// The file is built under a temporary name and moved into place only when complete.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "jet/create.h"
#include "jet/database.h"
#include "jet/table_writer.h"

namespace {

using Row = std::vector<std::optional<std::string>>;

struct SampleTable {
  jet::NewTable design;
  std::vector<Row> rows;
};

// Each table's design and its rows, every value given as text or as nullopt; the rows are later
// passed to InsertText in column order.
std::vector<SampleTable> Tables() {
  using jet::ColumnType;
  std::vector<SampleTable> out;
  // Columns named like the sample text files, so those can be appended here.
  out.push_back({{"People",
                  {{"Name", ColumnType::kText, 50},
                   {"City", ColumnType::kText, 50},
                   {"Country", ColumnType::kText, 2}},
                  {}},
                 {{"Grace", "Arlington", "US"}, {"Ryszard", "Gdańsk", "PL"}}});
  out.push_back({{"Orders",
                  {{"OrderNo", ColumnType::kLong},
                   {"Customer", ColumnType::kText, 50},
                   {"Item", ColumnType::kText, 50},
                   {"Quantity", ColumnType::kInt},
                   {"Price", ColumnType::kMoney}},
                  {}},
                 {{"901", "Harbour Cafe", "Tea, assorted 500g", "2", "7.40"},
                  {"902", "Marsh Bakery", "Sea salt 5kg", "1", "9.95"}}});
  // The rows below leave ContactId as nullopt and give the dates, the Yes/No values and the memo
  // as text, as the other tables give their numbers and money.
  out.push_back({{"Contacts",
                  {{"ContactId", ColumnType::kLong, 0, true},
                   {"FirstName", ColumnType::kText, 50},
                   {"LastName", ColumnType::kText, 50},
                   {"Email", ColumnType::kText, 100},
                   {"Phone", ColumnType::kText, 30},
                   {"Born", ColumnType::kDateTime},
                   {"Subscribed", ColumnType::kBoolean},
                   {"Notes", ColumnType::kMemo}},
                  {"ContactId"}},
                 {{std::nullopt, "Margit", "Olsen", "margit.olsen@example.com", "+45 3312 0044",
                   "1979-04-12", "Yes", "Prefers e-mail."},
                  {std::nullopt, "Tomás", "Ruiz", "t.ruiz@example.org", "+34 91 555 0192",
                   "1985-11-30", "No", std::nullopt},
                  {std::nullopt, "Aiko", "Tanaka", "aiko@example.net", std::nullopt, "1992-02-03",
                   "Yes", "Met at the spring fair."}}});
  return out;
}

// Creates the file with default options, reopens it writable, then for each table creates it and
// inserts its rows in order; the first failure returns at once, and otherwise the status of the
// final Close is the result.
jet::Status Build(const std::string& path) {
  jet::NewDatabaseOptions options;
  JET_RETURN_IF_ERROR(jet::CreateDatabase(path, options));
  jet::OpenOptions open;
  open.read_only = false;
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Open(path, open, &db));
  for (const SampleTable& t : Tables()) {
    JET_RETURN_IF_ERROR(jet::CreateTable(db.get(), t.design));
    std::unique_ptr<jet::TableWriter> writer;
    JET_RETURN_IF_ERROR(jet::TableWriter::Open(db.get(), t.design.name, &writer));
    for (const Row& row : t.rows) JET_RETURN_IF_ERROR(writer->InsertText(row));
  }
  return db->Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample OUTPUT.mdb\n");
    return 1;
  }
  const std::filesystem::path out = argv[1];
  // For an OUTPUT of sample.mdb the work file is sample.mdb.part.mdb in the same directory, so the
  // rename below stays within one directory.
  const std::filesystem::path tmp = out.string() + ".part.mdb";
  std::error_code ec;
  // Errors from making the directory and from removing a work file left by an earlier run land in
  // ec and are ignored; a real problem shows up when Build fails.
  std::filesystem::create_directories(out.parent_path(), ec);
  std::filesystem::remove(tmp, ec);
  // The work file replaces OUTPUT only after every table and row was written and the database
  // closed, so a failed run never leaves a partial file under OUTPUT's name.
  jet::Status s = Build(tmp.string());
  if (s.ok()) {
    std::filesystem::rename(tmp, out, ec);
    if (ec) s = jet::Status::IOError("cannot move the sample into place: " + ec.message());
  }
  if (!s.ok()) {
    // A failed build or rename deletes the work file before reporting.
    std::filesystem::remove(tmp, ec);
    std::fprintf(stderr, "make_sample: %s: %s\n", out.string().c_str(), s.ToString().c_str());
    return 1;
  }
  return 0;
}
