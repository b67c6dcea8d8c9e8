// Copyright 2026 Harrowfen. All rights reserved.

#include "dump.h"

#include <charconv>
#include <cmath>

#include "json_writer.h"

namespace jetdb {

namespace {

// JSON numbers cannot hold NaN or infinities, so those are written as strings; to_chars with no
// precision gives the shortest text that reads back to the same value, so the float instantiation
// prints 0.1f as 0.1.
template <typename T>
void WriteReal(T v, JsonWriter* w) {
  if (!std::isfinite(v)) {
    w->String(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"));
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  w->Raw(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// "RawData[(n) XX XX XX XX  XX ...]": the notation readers use for bytes they do not
// interpret, four bytes to a group.
std::string RawData(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "RawData[(" + std::to_string(bytes.size()) + ")";
  for (size_t k = 0; k < bytes.size(); ++k) {
    // Two spaces before every fourth byte after the first make the groups: five bytes 01 02 03 04
    // 05 give "RawData[(5) 01 02 03 04  05]", and no bytes give "RawData[(0)]".
    s += (k > 0 && k % 4 == 0) ? "  " : " ";
    unsigned char c = static_cast<unsigned char>(bytes[k]);
    s.push_back(kHex[c >> 4]);
    s.push_back(kHex[c & 15]);
  }
  return s + "]";
}

std::string BaseName(const std::string& path) {
  // Only '/' separates: "dir/a.mdb" gives "a.mdb", while a path with no slash is returned whole.
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The scheme names the expected dumps use (those of the independent readers).
const char* EncryptionName(jet::Encryption e) {
  switch (e) {
    case jet::Encryption::kNone:
      return "none";
    case jet::Encryption::kJetRc4:
      return "JetCryptCodecHandler";
    case jet::Encryption::kRc4CryptoApi:
      return "RC4CryptoAPIProvider";
    case jet::Encryption::kAgile:
      return "AgileEncryptionProvider";
  }
  // Reached only for a value outside the listed enumerators.
  return "none";
}

}  // namespace

void WriteValue(const jet::Value& v, JsonWriter* w) {
  using jet::ValueKind;
  switch (v.kind()) {
    case ValueKind::kNull:
      w->Null();
      break;
    case ValueKind::kBoolean:
      w->Bool(v.as_bool());
      break;
    case ValueKind::kByte:
    case ValueKind::kInt:
    case ValueKind::kLong:
      w->Int(v.as_int());
      break;
    case ValueKind::kMoney:
      // Money is carried as an integer and formatted as text, so the JSON holds the exact decimal
      // rather than a rounded number.
      w->String(jet::FormatMoney(v.as_int()));
      break;
    case ValueKind::kFloat:
      // Narrowing back to float makes WriteReal print the shortest float text instead of the
      // longer double expansion of the same value.
      WriteReal(static_cast<float>(v.as_double()), w);
      break;
    case ValueKind::kDouble:
      WriteReal(v.as_double(), w);
      break;
    case ValueKind::kDateTime:
      w->String(jet::FormatDateTime(v.as_double()) + "Z");
      break;
    case ValueKind::kBinary:
      w->String(jet::ToHex(v.bytes()));
      break;
    case ValueKind::kText:
      w->String(v.bytes());
      break;
    case ValueKind::kGuid:
      w->String(jet::FormatGuid(v.bytes()));
      break;
    case ValueKind::kNumeric:
      w->String(jet::FormatDecimal(v.decimal()));
      break;
    // The reference dumps carry Large Numbers as JSON numbers.
    case ValueKind::kBigInt:
      w->Int(v.as_int());
      break;
    case ValueKind::kComplex:
      w->BeginObject();
      w->Key("complexId");
      w->Int(v.as_int());
      w->Key("complexType");
      w->String("UNSUPPORTED");
      w->Key("values");
      w->BeginArray();
      w->EndArray();
      w->EndObject();
      break;
    case ValueKind::kUnsupported:
      w->String(RawData(v.bytes()));
      break;
    // To the millisecond, as the reference dumps carry them.
    case ValueKind::kExtDateTime:
      w->String(jet::FormatExtDateTime(v.as_int(), 3) + "Z");
      break;
  }
}

// On any failure after opening, `out` keeps whatever JSON was written so far and the error is
// returned.
jet::Status DumpDatabase(const std::string& path, const DumpOptions& options, std::string* out) {
  jet::OpenOptions open;
  open.password = options.password;
  // The database is opened read-only, so dumping never changes the file.
  open.read_only = true;
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Open(path, open, &db));

  JsonWriter w(out);
  w.BeginObject();
  w.Key("file");
  w.String(BaseName(path));
  w.Key("format");
  w.String(jet::FileFormatName(db->info().format));
  w.Key("encryption");
  w.String(EncryptionName(db->info().encryption));
  w.Key("password");
  // The password is echoed from the options only when the file has one; otherwise the key holds
  // null.
  if (db->info().has_password) {
    w.String(options.password);
  } else {
    w.Null();
  }
  w.Key("tables");
  w.BeginArray();
  for (const std::string& name : db->UserTableNames()) {
    std::shared_ptr<const jet::TableDef> def;
    JET_RETURN_IF_ERROR(db->GetTable(name, &def));
    w.BeginObject();
    w.Key("name");
    w.String(def->name);
    w.Key("columns");
    w.BeginArray();
    for (const auto& c : def->columns) {
      w.BeginObject();
      w.Key("name");
      w.String(c.name);
      w.Key("type");
      w.String(jet::ColumnTypeName(c));
      w.Key("size");
      w.Int(c.length);
      w.EndObject();
    }
    w.EndArray();
    w.Key("indexes");
    w.BeginArray();
    for (const auto& idx : def->indexes) {
      w.BeginObject();
      w.Key("name");
      w.String(idx.name);
      w.Key("columns");
      w.BeginArray();
      // An index's columns come from its real index; a column number with no matching column is
      // written as "#n", and a descending column gets " DESC" appended.
      for (const auto& ic : def->real_indexes[idx.real_index].columns) {
        const jet::ColumnDef* c = def->FindColumnByNumber(ic.column_number);
        std::string name = c ? c->name : "#" + std::to_string(ic.column_number);
        w.String(ic.ascending ? name : name + " DESC");
      }
      w.EndArray();
      w.Key("primaryKey");
      w.Bool(def->IsPrimaryKey(idx));
      w.Key("unique");
      w.Bool(def->IsUnique(idx));
      w.EndObject();
    }
    w.EndArray();
    w.Key("rowCount");
    // rowCount is the count stored with the table, while rowsRead below counts rows the cursor
    // actually returned, so a dump shows when the two disagree.
    w.Int(def->row_count);

    std::unique_ptr<jet::RowCursor> cursor;
    JET_RETURN_IF_ERROR(db->NewCursor(def, &cursor));
    std::string rows;
    JsonWriter rw(&rows);
    int64_t read = 0;
    // Rows are written into their own buffer, so rowsRead can precede them.
    rw.BeginArray();
    while (cursor->Next()) {
      ++read;
      // Without rows the cursor is still walked to count rows, and the "rows" key is left out.
      if (!options.rows) continue;
      rw.BeginArray();
      for (const auto& v : cursor->values()) WriteValue(v, &rw);
      rw.EndArray();
    }
    rw.EndArray();
    // Next() returning false may mean either the end or an error, so the cursor's status decides
    // which.
    JET_RETURN_IF_ERROR(cursor->status());
    w.Key("rowsRead");
    w.Int(read);
    if (options.rows) {
      w.Key("rows");
      w.Raw(rows);
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  out->push_back('\n');
  // Close's status is returned, so a failure there is reported even though the JSON is complete.
  return db->Close();
}

}  // namespace jetdb
