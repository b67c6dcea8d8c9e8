// Copyright 2026 Harrowfen. All rights reserved.
//
// Codec for the two index page types of Jet 4/ACE files: leaf (0x04) and intermediate (0x03)
// pages. Works on byte buffers only; reading and writing pages is the caller's job.
//
// Page layout: a 27-byte header (type, free space, owning table, sibling and tail pointers,
// shared prefix length, tree level), a bitmap marking where each entry ends, and the entries
// from offset 0x1E0 on. A leaf entry is key + 3-byte big-endian data page + 1-byte row; a node
// entry is the last entry of one child page followed by the 4-byte big-endian child page.
// When the prefix length P > 0, every entry but the first is stored without the first P bytes
// it shares with the first entry.

#ifndef TABLOQUILL_JET_KEYS_INDEX_PAGE_H_
#define TABLOQUILL_JET_KEYS_INDEX_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "jet/status.h"

namespace jet::keys {

inline constexpr uint8_t kIndexNodePageType = 0x03;
inline constexpr uint8_t kIndexLeafPageType = 0x04;
inline constexpr std::size_t kIndexPageSize = 4096;  // Jet 4 and ACE
// Fields of the page header.
inline constexpr std::size_t kIndexFreeSpaceOffset = 0x02;  // 16 bits: unused entry bytes
inline constexpr std::size_t kIndexTdefPageOffset = 0x04;
inline constexpr std::size_t kIndexUnknown08Offset = 0x08;
inline constexpr std::size_t kIndexPrevPageOffset = 0x0C;
inline constexpr std::size_t kIndexNextPageOffset = 0x10;
inline constexpr std::size_t kIndexTailPageOffset = 0x14;
inline constexpr std::size_t kIndexPrefixLengthOffset = 0x18;  // 16 bits
inline constexpr std::size_t kIndexLevelOffset = 0x1A;
inline constexpr std::size_t kIndexEntryMaskOffset = 0x1B;
inline constexpr std::size_t kIndexEntryMaskSize = 453;
inline constexpr std::size_t kIndexEntriesOffset = 0x1E0;

// One entry. For leaves, (data_page, data_row) is the row it indexes; a node entry repeats the
// last entry of its child page and adds child_page.
struct IndexEntry {
  std::vector<uint8_t> key;
  uint32_t data_page = 0;  // 24 bits
  uint8_t data_row = 0;
  uint32_t child_page = 0;  // node entries only

  bool operator==(const IndexEntry&) const = default;
};

// Index order: key bytes (unsigned, a prefix sorts first), then data page, then row.
// child_page is not compared.
int CompareIndexEntries(const IndexEntry& a, const IndexEntry& b);

// The entry as stored without compression: key, row pointer and, on nodes, the child page.
std::vector<uint8_t> EntryBytes(const IndexEntry& entry, bool leaf);

struct IndexPage {
  bool leaf = true;
  uint32_t tdef_page = 0;   // the owning table
  uint32_t unknown_08 = 0;  // kept for round trips; 0 when we write
  uint32_t prev_page = 0;   // sibling at this level, 0 = none
  uint32_t next_page = 0;
  uint32_t tail_page = 0;  // nodes: rightmost child, which has no entry of its own
  uint8_t level = 0;       // 0 on leaves, height above the leaves on nodes
  uint16_t prefix_length = 0;
  uint16_t free_space = 0;  // as read; computed when building
  std::vector<IndexEntry> entries;
};

// Bytes available for entries on a page.
inline constexpr std::size_t IndexEntryCapacity(std::size_t page_size) {
  return page_size > kIndexEntriesOffset ? page_size - kIndexEntriesOffset : 0;
}

// Parses a leaf or node page. Corruption when the page is of another type or its bitmap,
// prefix or entries do not hold together.
Status ParseIndexPage(std::span<const uint8_t> page, IndexPage* out);

// Writes the 27-byte header of an index page at `out`: the fields of `page` but its entries,
// free space and prefix length, which are given (a leaf's tail page and level are 0).
void PutIndexPageHeader(const IndexPage& page, std::size_t free_space, std::size_t prefix_length,
                        uint8_t* out);

enum class PrefixPolicy : uint8_t {
  kNone,        // store every entry whole
  kWhenNeeded,  // compress only if the entries do not fit whole (what Access does)
  kAlways,      // compress whenever the entries share a key prefix
  kAsGiven,     // use page.prefix_length (round trips of pages read from a file)
};

// Shared key prefix for a page holding `entries` (sorted): the common prefix of the first
// and the last key; 0 for fewer than two entries.
std::size_t CommonKeyPrefix(std::span<const IndexEntry> entries);

// Bytes the entries take with prefix length `prefix`.
std::size_t PackedEntriesSize(std::span<const IndexEntry> entries, bool leaf, std::size_t prefix);

// Whether the entries fit on one page, compressed if need be.
bool EntriesFit(std::span<const IndexEntry> entries, bool leaf, std::size_t page_size);

// Builds a page of `page_size` bytes. Entries must be sorted. InvalidArgument when they are
// not, when they do not fit, or when a data page does not fit in 24 bits.
Status BuildIndexPage(const IndexPage& page, std::size_t page_size, PrefixPolicy policy,
                      std::vector<uint8_t>* out);

// An empty index: a root leaf with no entries.
std::vector<uint8_t> EmptyIndexPage(uint32_t tdef_page, std::size_t page_size = kIndexPageSize);

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_INDEX_PAGE_H_
