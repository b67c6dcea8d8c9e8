// Copyright 2026 Harrowfen. All rights reserved.

#include "write/page_image.h"

#include <algorithm>
#include <cstring>

#include "core/coding.h"
#include "keys/text_key.h"

namespace jet::write {

Status InlineMapRow(uint32_t start, const std::vector<uint32_t>& pages, std::string* row) {
  row->assign(kInlineMapRowSize, '\0');
  Put32(&(*row)[1], start);
  for (uint32_t p : pages) {
    if (p < start || p - start >= kInlineMapPages) {
      return Status::InvalidArgument("Page " + std::to_string(p) +
                                     " lies outside the window of an inline usage map.");
    }
    const uint32_t bit = p - start;
    (*row)[5 + bit / 8] = static_cast<char>((*row)[5 + bit / 8] | (1 << (bit % 8)));
  }
  return Status::OK();
}

size_t DataPageFree(const std::vector<size_t>& row_lengths, uint32_t page_size) {
  size_t used = 14 + 2 * row_lengths.size();
  for (size_t n : row_lengths) used += n;
  return used <= page_size ? page_size - used : 0;
}

Status DataPageImage(uint32_t owner, const std::vector<std::string>& rows, uint32_t page_size,
                     std::string* page) {
  size_t used = 14 + 2 * rows.size();
  for (const auto& r : rows) used += r.size();
  if (used > page_size || rows.size() > 255) {
    return Status::InvalidArgument("The rows do not fit on one data page.");
  }
  page->assign(page_size, '\0');
  char* p = page->data();
  p[0] = static_cast<char>(kPageData);
  p[1] = 0x01;
  Put16(p + 2, static_cast<uint16_t>(page_size - used));
  Put32(p + 4, owner);
  Put16(p + 12, static_cast<uint16_t>(rows.size()));
  size_t end = page_size;
  for (size_t k = 0; k < rows.size(); ++k) {
    end -= rows[k].size();
    std::memcpy(p + end, rows[k].data(), rows[k].size());
    Put16(p + 14 + 2 * k, static_cast<uint16_t>(end));
  }
  return Status::OK();
}

void LayOutColumns(TableDef* def) {
  uint16_t fixed = 0, var = 0;
  for (size_t k = 0; k < def->columns.size(); ++k) {
    ColumnDef& c = def->columns[k];
    c.number = static_cast<uint16_t>(k);
    c.order = static_cast<uint16_t>(k);
    if (c.fixed()) {
      c.var_index = var;
      if (c.type() == ColumnType::kBoolean) {
        c.fixed_offset = 0;
      } else {
        c.fixed_offset = fixed;
        fixed = static_cast<uint16_t>(fixed + c.length);
      }
    } else {
      c.var_index = var++;
      c.fixed_offset = 0;
    }
  }
  def->max_cols = static_cast<uint16_t>(def->columns.size());
  def->num_var_cols = var;
  def->fixed_area = fixed;
}

namespace {

Status TooLong(const ColumnDef& c) {
  return Status::InvalidArgument("The value for column " + c.name + " is longer than the column.");
}

Status WrongKind(const ColumnDef& c) {
  return Status::InvalidArgument("The value for column " + c.name + " has the wrong type.");
}

bool Compressible(const std::u16string& units) {
  if (units.size() <= 2 || units.size() > 1024) return false;
  return std::all_of(units.begin(), units.end(), [](char16_t u) { return u >= 1 && u <= 0xFF; });
}

Status EncodeText(const ColumnDef& c, std::string_view utf8, std::string* out) {
  std::u16string units;
  if (!keys::Utf8ToUtf16(utf8, &units)) {
    return Status::InvalidArgument("The text for column " + c.name + " is not valid UTF-8.");
  }
  if (c.type() == ColumnType::kText && units.size() * 2 > c.length) return TooLong(c);
  out->clear();
  if ((c.ext_flags & kColumnCompressedUnicode) && Compressible(units)) {
    out->append("\xFF\xFE", 2);
    for (char16_t u : units) out->push_back(static_cast<char>(u));
    return Status::OK();
  }
  if (!units.empty() && units[0] == 0xFEFF) {
    // A plain value must not begin with the bytes that mark compressed text.
    return Status::InvalidArgument("The text for column " + c.name +
                                   " begins with a byte-order mark, which cannot be stored.");
  }
  for (char16_t u : units) {
    out->push_back(static_cast<char>(u & 0xFF));
    out->push_back(static_cast<char>(u >> 8));
  }
  return Status::OK();
}

}  // namespace

Status EncodeSimpleRow(const TableDef& def, const std::vector<Value>& values, const Layout& l,
                       std::string* row) {
  if (values.size() != def.columns.size()) {
    return Status::InvalidArgument("A row needs one value per column.");
  }
  const size_t ncols = def.max_cols;
  std::string fixed(std::max<size_t>(def.fixed_area, 0), '\0');
  std::vector<std::string> var(def.num_var_cols);
  std::string mask((ncols + 7) / 8, '\0');
  for (size_t k = 0; k < values.size(); ++k) {
    const ColumnDef& c = def.columns[k];
    const Value& v = values[k];
    auto set_bit = [&] {
      mask[c.number / 8] = static_cast<char>(mask[c.number / 8] | (1 << (c.number % 8)));
    };
    if (c.type() == ColumnType::kBoolean) {
      if (v.kind() != ValueKind::kBoolean && !v.is_null()) return WrongKind(c);
      if (v.as_bool()) set_bit();
      continue;
    }
    if (v.is_null()) continue;
    set_bit();
    char* f = c.fixed() ? fixed.data() + c.fixed_offset : nullptr;
    switch (c.type()) {
      case ColumnType::kByte:
        if (!f) return WrongKind(c);
        f[0] = static_cast<char>(v.as_int());
        break;
      case ColumnType::kInt:
        if (!f) return WrongKind(c);
        Put16(f, static_cast<uint16_t>(v.as_int()));
        break;
      case ColumnType::kLong:
        if (!f) return WrongKind(c);
        Put32(f, static_cast<uint32_t>(v.as_int()));
        break;
      case ColumnType::kMoney:
        if (!f) return WrongKind(c);
        Put64(f, static_cast<uint64_t>(v.as_int()));
        break;
      case ColumnType::kFloat: {
        if (!f) return WrongKind(c);
        float x = static_cast<float>(v.as_double());
        std::memcpy(f, &x, 4);
        break;
      }
      case ColumnType::kDouble:
      case ColumnType::kDateTime: {
        if (!f) return WrongKind(c);
        double x = v.as_double();
        std::memcpy(f, &x, 8);
        break;
      }
      case ColumnType::kText:
        if (c.fixed() || v.kind() != ValueKind::kText) return WrongKind(c);
        JET_RETURN_IF_ERROR(EncodeText(c, v.bytes(), &var[c.var_index]));
        break;
      case ColumnType::kBinary:
        if (c.fixed() || v.kind() != ValueKind::kBinary) return WrongKind(c);
        if (v.bytes().size() > c.length) return TooLong(c);
        var[c.var_index] = std::string(v.bytes());
        break;
      default:
        return Status::InvalidArgument("Column " + c.name +
                                       " has a type this row builder does not write.");
    }
  }
  std::string& r = *row;
  r.clear();
  char b[2];
  Put16(b, static_cast<uint16_t>(ncols));
  r.append(b, 2);
  r += fixed;
  if (def.num_var_cols > 0) {
    std::vector<uint16_t> offsets;
    for (const auto& value : var) {
      offsets.push_back(static_cast<uint16_t>(r.size()));
      r += value;
    }
    Put16(b, static_cast<uint16_t>(r.size()));  // end of the variable data
    r.append(b, 2);
    for (size_t k = offsets.size(); k-- > 0;) {
      Put16(b, offsets[k]);
      r.append(b, 2);
    }
    Put16(b, static_cast<uint16_t>(offsets.size()));
    r.append(b, 2);
  }
  r += mask;
  if (r.size() > l.max_row_size) {
    return Status::InvalidArgument("The row is longer than a row may be.");
  }
  return Status::OK();
}

}  // namespace jet::write
