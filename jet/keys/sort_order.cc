// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/sort_order.h"

#include <string>

#include "core/coding.h"

namespace jet::keys {

namespace {

// Reads the two bytes at `at` through Get16. There is no bounds check here, so each caller first
// compares the span's size with the highest offset it reads.
uint16_t Le16(std::span<const uint8_t> b, std::size_t at) { return Get16(b.data() + at); }

// Gives the display name of a listed LCID. Any other value returns nullptr, and SortOrderName then
// falls back to "LCID n".
const char* LocaleName(uint16_t lcid) {
  switch (lcid) {
    case 1024:
      return "Neutral";
    case 1025:
      return "Arabic";
    case 1028:
      return "Chinese (Taiwan)";
    case 1029:
      return "Czech";
    case 1030:
      return "Norwegian/Danish";
    case 1032:
      return "Greek";
    case 1033:
      return "General";
    case 1034:
      return "Traditional Spanish";
    case 1037:
      return "Hebrew";
    case 1038:
      return "Hungarian";
    case 1039:
      return "Icelandic";
    case 1041:
      return "Japanese";
    case 1042:
      return "Korean";
    case 1043:
      return "Dutch";
    case 1045:
      return "Polish";
    case 1049:
      return "Cyrillic";
    case 1053:
      return "Swedish/Finnish";
    case 1054:
      return "Thai";
    case 1055:
      return "Turkish";
    case 1060:
      return "Slovenian";
    case 2052:
      return "Chinese (PRC)";
    default:
      return nullptr;
  }
}

}  // namespace

Status ReadHeaderSortOrder(std::span<const uint8_t> header_page, bool jet3, SortOrder* out) {
  // Each minimum is one past the last byte read. Jet 3 reads the LCID at 0x3A..0x3B, so it needs
  // 0x3C bytes; Jet 4/ACE reads up to the version byte at 0x71, so it needs 0x72.
  const std::size_t need = jet3 ? 0x3C : 0x72;
  if (header_page.size() < need) {
    return Status::Corruption("The header page is too short to hold the sort order");
  }
  *out = SortOrder{};
  if (jet3) {
    out->lcid = Le16(header_page, 0x3A);
  } else {
    out->lcid = Le16(header_page, 0x6E);
    out->version = header_page[0x71];
  }
  return Status::OK();
}

Status ReadColumnSortOrder(std::span<const uint8_t> descriptor, bool jet3, SortOrder* out) {
  // The minimums are the whole descriptor sizes (18 and 25 bytes), larger than the last byte read
  // (0x0A for Jet 3, 0x0E for Jet 4/ACE).
  const std::size_t need = jet3 ? 18 : 25;
  if (descriptor.size() < need) {
    return Status::Corruption("A column descriptor is too short to hold its sort order");
  }
  *out = SortOrder{};
  if (jet3) {
    out->lcid = Le16(descriptor, 0x09);
  } else {
    out->lcid = Le16(descriptor, 0x0B);
    out->version = descriptor[0x0E];
  }
  return Status::OK();
}

SortOrder EffectiveSortOrder(SortOrder column, SortOrder database_default) {
  // Only the LCID decides which order applies; the version travels with it. For example, column
  // {0,0} with default {1033,1} returns {1033,1}, and both LCIDs 0 give {1033,0}.
  if (column.lcid != 0) return column;
  if (database_default.lcid != 0) return database_default;
  return kGeneralLegacyOrder;
}

std::optional<TextCollation> CollationForWriting(SortOrder order, bool jet3) {
  // Jet 3 files get no collation even for LCID 1033. Of the 1033 versions, only 0 and 1 map;
  // {1033,2} returns nullopt.
  if (jet3 || order.lcid != kGeneralLcid) return std::nullopt;
  if (order.version == 0) return TextCollation::kGeneralLegacy;
  if (order.version == 1) return TextCollation::kGeneral;
  return std::nullopt;
}

Status CheckSortOrderWritable(SortOrder order, bool jet3) {
  // The optional tests true only when CollationForWriting found a collation.
  if (CollationForWriting(order, jet3)) return Status::OK();
  return Status::NotSupported("Index keys for the sort order \"" + SortOrderName(order, jet3) +
                              "\" cannot be written; the table can be read but not changed");
}

std::string SortOrderName(SortOrder order, bool jet3) {
  // Jet 3 names every 1033 order the same way. In Jet 4/ACE, 1033 versions other than 0 and 1 fall
  // through and become "General (version n)".
  if (order.lcid == kGeneralLcid) {
    if (jet3) return "General (Access 97)";
    if (order.version == 0) return "General legacy";
    if (order.version == 1) return "General";
  }
  const char* name = LocaleName(order.lcid);
  // For example, LCID 1234 with version 2 becomes "LCID 1234", then "LCID 1234 (version 2)".
  std::string base = name ? name : "LCID " + std::to_string(order.lcid);
  if (jet3) return base + " (Access 97)";
  return base + " (version " + std::to_string(order.version) + ")";
}

}  // namespace jet::keys
