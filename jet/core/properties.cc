// Copyright 2026 Harrowfen. All rights reserved.

#include "core/properties.h"

#include "core/calculated.h"
#include "core/coding.h"
#include "core/text.h"

namespace jet {

namespace {

Status Bad(const char* what) {
  return Status::Corruption(std::string("A table's design properties are damaged (") + what + ").");
}

std::string Utf16(const char* p, size_t n) {
  std::string out;
  DecodeJet4Text(p, n, &out);
  return out;
}

// Uses CompareNames rather than byte equality, so lookups follow its matching rules.
bool SameName(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

// Linear scan; the first matching key is returned.
const PropertyValue* Find(const PropertyList& list, std::string_view name) {
  for (const auto& [key, value] : list) {
    if (SameName(key, name)) return &value;
  }
  return nullptr;
}

std::string TextOf(const PropertyList& list, std::string_view name) {
  const PropertyValue* v = Find(list, name);
  return v ? v->text : std::string();
}

}  // namespace

// The blob is a 4-byte signature followed by chunks. Each chunk has a 4-byte length that counts
// its 6-byte header, then a 2-byte type, then the payload. "KKD" selects 8-bit text (Jet 3); "MR2"
// selects UTF-16.
Status ParseProperties(std::string_view blob, PropertyLists* out) {
  out->clear();
  if (blob.size() < 4) return Bad("too short");
  if (blob.substr(0, 4) != std::string_view("MR2\0", 4) &&
      blob.substr(0, 4) != std::string_view("KKD\0", 4)) {
    return Bad("unknown signature");
  }
  const bool jet3 = blob[0] == 'K';
  std::vector<std::string> names;
  size_t pos = 4;
  // The loop stops once fewer than 6 bytes remain; such trailing bytes are ignored.
  while (pos + 6 <= blob.size()) {
    const size_t len = Get32(blob.data() + pos);
    const uint16_t type = Get16(blob.data() + pos + 4);
    // pos never exceeds blob.size() here, so the subtraction cannot wrap, and len >= 6 makes every
    // pass advance pos.
    if (len < 6 || len > blob.size() - pos) return Bad("a chunk runs past the end");
    std::string_view chunk = blob.substr(pos + 6, len - 6);
    pos += len;
    // Type 0x80 holds the name table of 2-byte-length-prefixed names, indexed from 0 by later
    // values; a new one replaces the previous table.
    if (type == 0x80) {
      names.clear();
      for (size_t k = 0; k + 2 <= chunk.size();) {
        size_t n = Get16(chunk.data() + k);
        if (k + 2 + n > chunk.size()) return Bad("a name runs past its chunk");
        names.push_back(jet3 ? std::string(chunk.substr(k + 2, n))
                             : Utf16(chunk.data() + k + 2, n));
        k += 2 + n;
      }
      continue;
    }
    std::string list_name;
    size_t k = 0;
    // Other chunks open with a block whose 4-byte size counts itself. When the block exceeds 6
    // bytes, it holds a 2-byte length and the list name. A chunk under 4 bytes adds nothing but an
    // unnamed list.
    if (chunk.size() >= 4) {
      size_t block = Get32(chunk.data());
      if (block < 4 || block > chunk.size()) return Bad("a list name runs past its chunk");
      if (block > 6) {
        size_t n = Get16(chunk.data() + 4);
        if (6 + n > block) return Bad("a list name runs past its block");
        list_name = jet3 ? std::string(chunk.substr(6, n)) : Utf16(chunk.data() + 6, n);
      }
      k = block;
    }
    // Chunks with the same list name merge into one list; the empty name is the table's own list.
    PropertyList& list = (*out)[list_name];
    while (k + 8 <= chunk.size()) {
      // Each entry has its size at 0, type byte at 3, name index at 4, data size at 6, and data
      // from 8.
      size_t entry = Get16(chunk.data() + k);
      if (entry < 8 || k + entry > chunk.size()) return Bad("a value runs past its chunk");
      PropertyValue v;
      v.type = Get8(chunk.data() + k + 3);
      size_t name_index = Get16(chunk.data() + k + 4);
      size_t size = Get16(chunk.data() + k + 6);
      if (8 + size > entry) return Bad("a value is longer than its entry");
      const char* data = chunk.data() + k + 8;
      switch (static_cast<ColumnType>(v.type)) {
        case ColumnType::kText:
        case ColumnType::kMemo:
          v.text = jet3 ? std::string(data, size) : Utf16(data, size);
          break;
        case ColumnType::kBoolean:
        case ColumnType::kByte:
          // Data too short for the type yields 0 instead of reading past the entry.
          v.number = size >= 1 ? static_cast<int64_t>(Get8(data)) : 0;
          break;
        case ColumnType::kInt:
          v.number = size >= 2 ? static_cast<int16_t>(Get16(data)) : 0;
          break;
        case ColumnType::kLong:
          v.number = size >= 4 ? static_cast<int32_t>(Get32(data)) : 0;
          break;
        default:
          v.text.assign(data, size);
          break;
      }
      // A name index outside the name table drops the value, and a repeated name replaces the
      // earlier value.
      if (name_index < names.size()) list[names[name_index]] = std::move(v);
      k += entry;
    }
  }
  return Status::OK();
}

// Properties are keyed by the table's tdef page, so a table with no blob keeps its stored
// definition untouched.
Status ApplyTableProperties(const Database::Rep& rep, TableDef* def) {
  auto it = rep.object_properties.find(static_cast<int32_t>(def->tdef_page));
  if (it == rep.object_properties.end()) return Status::OK();
  PropertyLists lists;
  Status s = ParseProperties(it->second, &lists);
  if (!s.ok()) {
    // Properties are design information: a damaged blob leaves the table as stored, except
    // that a table with calculated columns cannot be read without their result types.
    for (const ColumnDef& c : def->columns) {
      if (IsCalculated(c)) return s;
    }
    return Status::OK();
  }
  auto own = lists.find("");
  if (own != lists.end()) {
    def->validation_rule = TextOf(own->second, "ValidationRule");
    def->validation_text = TextOf(own->second, "ValidationText");
  }
  for (ColumnDef& c : def->columns) {
    const PropertyList* list = nullptr;
    // The scan does not stop early, so if several list names match the column, the last in map
    // order is used.
    for (const auto& [name, l] : lists) {
      if (!name.empty() && SameName(name, c.name)) list = &l;
    }
    if (!list) continue;
    if (IsCalculated(c)) {
      // The stored type of a calculated column is not its result's: the property says.
      const PropertyValue* result = Find(*list, "ResultType");
      // ResultType is applied only when it is positive and a known column type; otherwise the
      // stored type stays.
      if (result && result->number > 0 && IsKnownColumnType(static_cast<uint8_t>(result->number))) {
        c.type_code = static_cast<uint8_t>(result->number);
      }
      c.expression = TextOf(*list, "Expression");
      continue;
    }
    // A missing text property resets the field to empty, while the two flags keep their value when
    // absent.
    c.default_value = TextOf(*list, "DefaultValue");
    c.validation_rule = TextOf(*list, "ValidationRule");
    c.validation_text = TextOf(*list, "ValidationText");
    if (const PropertyValue* z = Find(*list, "AllowZeroLength"))
      c.allow_zero_length = z->number != 0;
    if (const PropertyValue* r = Find(*list, "Required")) c.required = r->number != 0;
  }
  return Status::OK();
}

}  // namespace jet
