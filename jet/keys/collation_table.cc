// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/collation_table.h"

#include <algorithm>
#include <cstdlib>

namespace jet::keys::internal {

namespace {

// The head byte of each run keeps its kind in the low three bits, the step flag in bit 3 and
// crazy_flag_one in bit 4.
constexpr uint8_t kKindMask = 0x07;
constexpr uint8_t kStepBit = 0x08;
constexpr uint8_t kCrazyOneBit = 0x10;

class Reader {
 public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool Byte(uint8_t* b) {
    if (pos_ >= size_) return false;
    *b = data_[pos_++];
    return true;
  }
  // Reads a little-endian base-128 number of at most four bytes, so 28 bits; for example 0x81 0x01
  // gives 1 + (1 << 7) = 129. A fifth continuation byte or too few bytes fails.
  bool Varint(uint32_t* v) {
    uint32_t result = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      uint8_t b;
      if (!Byte(&b)) return false;
      result |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        *v = result;
        return true;
      }
    }
    return false;
  }
  // A length byte (at most 8) followed by that many bytes.
  bool Counted(uint8_t* len, uint8_t* bytes) {
    if (!Byte(len) || *len > 8) return false;
    for (uint8_t i = 0; i < *len; ++i) {
      if (!Byte(&bytes[i])) return false;
    }
    return true;
  }
  bool done() const { return pos_ == size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The table is created once and never deleted, so the reference kept by each function-local static
// stays valid until the program exits.
const CollationTable& DecodeOrDie(const unsigned char* data, std::size_t size) {
  auto* table = new CollationTable();
  // The tables are compiled in; a bad one is a build fault, never a user's file.
  if (!CollationTable::Decode(data, size, table)) std::abort();
  return *table;
}

}  // namespace

// Runs follow one another with no gaps, starting at unit 0. Decoding fails on truncated input, a
// zero count, an unknown kind, or a total that is not exactly 0x10000 units.
bool CollationTable::Decode(const unsigned char* data, std::size_t size, CollationTable* out) {
  out->runs_.clear();
  Reader in(data, size);
  uint32_t next = 0;
  while (!in.done()) {
    uint8_t head;
    uint32_t count;
    if (!in.Byte(&head) || !in.Varint(&count) || count == 0) return false;
    Run run;
    run.first = next;
    run.step = (head & kStepBit) != 0;
    run.codes.crazy_flag_one = (head & kCrazyOneBit) != 0;
    uint8_t kind = head & kKindMask;
    if (kind > static_cast<uint8_t>(CharKind::kSurrogate)) return false;
    run.codes.kind = static_cast<CharKind>(kind);
    CharCodes& c = run.codes;
    switch (c.kind) {
      case CharKind::kSimple:
        if (!in.Counted(&c.inline_len, c.inline_bytes)) return false;
        break;
      case CharKind::kInternational:
      case CharKind::kKana:
        if (!in.Counted(&c.inline_len, c.inline_bytes)) return false;
        if (!in.Counted(&c.extra_len, c.extra)) return false;
        break;
      case CharKind::kUnprintable:
        if (!in.Counted(&c.extra_len, c.extra)) return false;
        break;
      case CharKind::kExtraModifier:
        if (!in.Byte(&c.extra[0])) return false;
        c.extra_len = 1;
        break;
      case CharKind::kIgnored:
      case CharKind::kSurrogate:
        break;
    }
    // A stepped run adds each unit's offset to its inline bytes, so it needs at least one.
    if (run.step && c.inline_len == 0) return false;
    out->runs_.push_back(run);
    next += count;
    // Checking inside the loop keeps next at most 0x10000 before each add, and a count is below
    // 2^28, so the sum cannot wrap.
    if (next > 0x10000) return false;
  }
  if (next != 0x10000) return false;
  // Stores each of the first kDirect units' codes up front, so they need no binary search.
  for (uint32_t u = 0; u < kDirect; ++u) out->direct_[u] = out->LookupRun(static_cast<char16_t>(u));
  return true;
}

CharCodes CollationTable::LookupRun(char16_t unit) const {
  uint32_t u = unit;
  // upper_bound finds the first run starting after u, and the run before it holds u. The first run
  // starts at 0, so it - 1 is always a real run.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), u,
                             [](uint32_t v, const Run& r) { return v < r.first; });
  const Run& run = *(it - 1);
  CharCodes codes = run.codes;
  if (run.step) {
    // Add the offset into the run to the big-endian inline value.
    uint32_t carry = u - run.first;
    for (int i = codes.inline_len - 1; i >= 0 && carry != 0; --i) {
      uint32_t sum = codes.inline_bytes[i] + (carry & 0xFF);
      codes.inline_bytes[i] = static_cast<uint8_t>(sum);
      carry = (carry >> 8) + (sum >> 8);
    }
  }
  return codes;
}

const CollationTable& CollationTable::GeneralLegacy() {
  // The table is decoded on the first call, and C++ makes that one-time initialization
  // thread-safe.
  static const CollationTable& table = DecodeOrDie(kGeneralLegacyRuns, kGeneralLegacyRunsSize);
  return table;
}

const CollationTable& CollationTable::General() {
  static const CollationTable& table = DecodeOrDie(kGeneralRuns, kGeneralRunsSize);
  return table;
}

}  // namespace jet::keys::internal
