// Copyright 2026 Harrowfen. All rights reserved.
//
// Names for the on-disk formats and column types the engine knows.

#ifndef TABLOQUILL_JET_FORMAT_H_
#define TABLOQUILL_JET_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace jet {

// The format version byte at 0x14 of the header page.
enum class FileFormat : uint8_t {
  kJet3 = 0,   // Access 97, 2 KB pages, 8-bit text
  kJet4 = 1,   // Access 2000-2003 .mdb
  kAce12 = 2,  // Access 2007 .accdb
  kAce14 = 3,  // Access 2010
  kAce15 = 4,  // listed by some readers for Access 2013; never written
  kAce16 = 5,  // Access 2016 (Large Number)
  kAce17 = 6,  // Access 2019/365 (extended date/time)
};

// "Jet3", "Jet4", "ACE12", "ACE14", "ACE15", "ACE16", "ACE17".
const char* FileFormatName(FileFormat format);
inline bool IsJet3(FileFormat f) { return f == FileFormat::kJet3; }
inline bool IsAce(FileFormat f) { return static_cast<uint8_t>(f) >= 2; }

// The most pages a file of this format may have: Access opens nothing larger. 2 GB of 4 KB
// pages for Jet 4 and ACE, 1 GB of 2 KB pages for Jet 3; 524,288 pages either way.
uint32_t MaxPageCount(FileFormat format);

// Column data type codes as stored in the table definition.
enum class ColumnType : uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInt = 0x03,    // 16-bit
  kLong = 0x04,   // 32-bit
  kMoney = 0x05,  // int64 scaled by 10,000
  kFloat = 0x06,  // IEEE single
  kDouble = 0x07,
  kDateTime = 0x08,  // double, days since 1899-12-30
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,   // long binary
  kMemo = 0x0C,  // long text
  kUnknown0D = 0x0D,
  kGuid = 0x0F,
  kNumeric = 0x10,  // decimal: sign byte + 96..128-bit magnitude
  kUnknown11 = 0x11,
  kComplex = 0x12,  // attachment / multi-value key
  kBigInt = 0x13,
  kExtDateTime = 0x14,
};

// True for the codes listed above.
bool IsKnownColumnType(uint8_t code);

// Bytes a value of a fixed-size type takes in a row; 0 for the types whose size comes from
// the column (Text, Binary, long values and the unknown ones).
size_t FixedStorageSize(ColumnType type);

}  // namespace jet

#endif  // TABLOQUILL_JET_FORMAT_H_
