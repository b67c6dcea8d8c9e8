// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/format.h"

namespace jet {

const char* FileFormatName(FileFormat format) {
  switch (format) {
    case FileFormat::kJet3:
      return "Jet3";
    case FileFormat::kJet4:
      return "Jet4";
    case FileFormat::kAce12:
      return "ACE12";
    case FileFormat::kAce14:
      return "ACE14";
    case FileFormat::kAce15:
      return "ACE15";
    case FileFormat::kAce16:
      return "ACE16";
    case FileFormat::kAce17:
      return "ACE17";
  }
  return "unknown";
}

uint32_t MaxPageCount(FileFormat format) {
  const uint64_t bytes = IsJet3(format) ? (uint64_t{1} << 30) : (uint64_t{1} << 31);
  const uint32_t page_size = IsJet3(format) ? 2048 : 4096;
  return static_cast<uint32_t>(bytes / page_size);
}

bool IsKnownColumnType(uint8_t code) {
  return (code >= 0x01 && code <= 0x0D) || (code >= 0x0F && code <= 0x14);
}

size_t FixedStorageSize(ColumnType type) {
  switch (type) {
    case ColumnType::kByte:
      return 1;
    case ColumnType::kInt:
      return 2;
    case ColumnType::kLong:
    case ColumnType::kFloat:
    case ColumnType::kComplex:
      return 4;
    case ColumnType::kMoney:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kBigInt:
      return 8;
    case ColumnType::kGuid:
      return 16;
    case ColumnType::kNumeric:
      return 17;
    case ColumnType::kExtDateTime:
      return 42;
    default:
      return 0;
  }
}

}  // namespace jet
