// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/index_page.h"

#include <algorithm>
#include <string>

#include "core/coding.h"

namespace jet::keys {

namespace {

// A leaf entry's trailer is this row pointer: three bytes of data page and one byte of row. Node
// entries add a four-byte child page after it.
constexpr std::size_t kRowPointerSize = 4;
constexpr std::size_t kChildPointerSize = 4;

// Trailer is 4 bytes on leaves and 8 on nodes, matching the trailer() of the writer's decoded
// Page.
std::size_t Trailer(bool leaf) { return kRowPointerSize + (leaf ? 0 : kChildPointerSize); }

Status Bad(const std::string& what) { return Status::Corruption("Index page: " + what); }

}  // namespace

// The comparison is unsigned and byte by byte, and a shorter key that is a prefix of the other
// sorts first. For example, {0x01,0x02} sorts before {0x01,0x02,0x00}. Only when the keys are
// equal do data page and then row decide the order.
int CompareIndexEntries(const IndexEntry& a, const IndexEntry& b) {
  std::size_t n = std::min(a.key.size(), b.key.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a.key[i] != b.key[i]) return a.key[i] < b.key[i] ? -1 : 1;
  }
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size() ? -1 : 1;
  if (a.data_page != b.data_page) return a.data_page < b.data_page ? -1 : 1;
  if (a.data_row != b.data_row) return a.data_row < b.data_row ? -1 : 1;
  return 0;
}

// Only the low 24 bits of data_page are kept here. BuildIndexPage rejects larger values before
// calling this. For example, page 0x012345 with row 7 gives the trailer 01 23 45 07, and a node
// then appends the child page as 4 big-endian bytes.
std::vector<uint8_t> EntryBytes(const IndexEntry& entry, bool leaf) {
  std::vector<uint8_t> out(entry.key);
  out.push_back(static_cast<uint8_t>(entry.data_page >> 16));
  out.push_back(static_cast<uint8_t>(entry.data_page >> 8));
  out.push_back(static_cast<uint8_t>(entry.data_page));
  out.push_back(entry.data_row);
  if (!leaf) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      out.push_back(static_cast<uint8_t>(entry.child_page >> shift));
    }
  }
  return out;
}

void PutIndexPageHeader(const IndexPage& page, std::size_t free_space, std::size_t prefix_length,
                        uint8_t* out) {
  out[0] = page.leaf ? kIndexLeafPageType : kIndexNodePageType;
  out[1] = 0x01;
  Put16(out + kIndexFreeSpaceOffset, static_cast<uint16_t>(free_space));
  Put32(out + kIndexTdefPageOffset, page.tdef_page);
  Put32(out + kIndexUnknown08Offset, page.unknown_08);
  Put32(out + kIndexPrevPageOffset, page.prev_page);
  Put32(out + kIndexNextPageOffset, page.next_page);
  Put32(out + kIndexTailPageOffset, page.leaf ? 0 : page.tail_page);
  Put16(out + kIndexPrefixLengthOffset, static_cast<uint16_t>(prefix_length));
  // Leaves always get level 0 and tail 0, whatever `page` holds, so a parsed leaf with stray
  // values is normalised on rewrite.
  out[kIndexLevelOffset] = page.leaf ? 0 : page.level;
}

Status ParseIndexPage(std::span<const uint8_t> page, IndexPage* out) {
  if (page.size() <= kIndexEntriesOffset) return Bad("page too small");
  const uint8_t type = page[0];
  if (type != kIndexLeafPageType && type != kIndexNodePageType) {
    return Bad("page type " + std::to_string(type) + " is not an index page");
  }
  IndexPage p;
  p.leaf = type == kIndexLeafPageType;
  p.free_space = Get16(page.data() + kIndexFreeSpaceOffset);
  p.tdef_page = Get32(page.data() + kIndexTdefPageOffset);
  p.unknown_08 = Get32(page.data() + kIndexUnknown08Offset);
  p.prev_page = Get32(page.data() + kIndexPrevPageOffset);
  p.next_page = Get32(page.data() + kIndexNextPageOffset);
  p.tail_page = Get32(page.data() + kIndexTailPageOffset);
  p.prefix_length = Get16(page.data() + kIndexPrefixLengthOffset);
  p.level = page[kIndexLevelOffset];

  const std::size_t capacity = IndexEntryCapacity(page.size());
  // An end offset may equal the capacity when the entries fill the page exactly, hence capacity +
  // 1 usable bits. For a 4096-byte page the capacity is 3616, so mask_bits is 3617 of the bitmap's
  // 3624.
  const std::size_t mask_bits = std::min(kIndexEntryMaskSize * 8, capacity + 1);
  const std::size_t trailer = Trailer(p.leaf);
  std::vector<uint8_t> first;  // whole bytes of the first entry: source of the prefix
  std::size_t start = 0;
  // Each set bit is the end offset, relative to kIndexEntriesOffset, of one stored entry, and that
  // entry begins where the previous one ended. Bit 0 is skipped because an entry ending there
  // would be empty.
  for (std::size_t bit = 1; bit < kIndexEntryMaskSize * 8; ++bit) {
    if ((page[kIndexEntryMaskOffset + bit / 8] & (1u << (bit % 8))) == 0) continue;
    if (bit >= mask_bits) return Bad("entry bitmap marks an end past the page");
    std::span<const uint8_t> stored = page.subspan(kIndexEntriesOffset + start, bit - start);
    std::vector<uint8_t> whole;
    // The first entry is stored whole and supplies the prefix. Every later entry gets the first
    // prefix_length bytes of it put back in front.
    if (p.entries.empty()) {
      whole.assign(stored.begin(), stored.end());
      first = whole;
    } else {
      if (p.prefix_length > first.size()) return Bad("prefix longer than the first entry");
      whole.assign(first.begin(), first.begin() + p.prefix_length);
      whole.insert(whole.end(), stored.begin(), stored.end());
    }
    // A decoded entry must at least hold its trailer: 4 bytes on leaves, 8 on nodes.
    if (whole.size() < trailer) return Bad("entry shorter than its page pointer");
    IndexEntry e;
    const std::size_t key_len = whole.size() - trailer;
    e.key.assign(whole.begin(), whole.begin() + key_len);
    const uint8_t* rp = whole.data() + key_len;
    e.data_page = (static_cast<uint32_t>(rp[0]) << 16) | (rp[1] << 8) | rp[2];
    e.data_row = rp[3];
    if (!p.leaf) {
      const uint8_t* cp = rp + kRowPointerSize;
      e.child_page = (static_cast<uint32_t>(cp[0]) << 24) | (cp[1] << 16) | (cp[2] << 8) | cp[3];
    }
    p.entries.push_back(std::move(e));
    start = bit;
  }
  // The check inside the loop only covers entries after the first, so a page with a single entry
  // needs this separate test. A page with no entries passes with any prefix length.
  if (p.entries.size() == 1 && p.prefix_length > first.size()) {
    return Bad("prefix longer than the only entry");
  }
  *out = std::move(p);
  return Status::OK();
}

// Because the entries are sorted, every key between the first and the last shares their common
// prefix. For example, the keys "abc", "abd" and "abz" give 2.
std::size_t CommonKeyPrefix(std::span<const IndexEntry> entries) {
  if (entries.size() < 2) return 0;
  const auto& a = entries.front().key;
  const auto& b = entries.back().key;
  std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The first entry is counted whole; later ones lose `prefix` bytes, clamped so the size never goes
// negative. For example, three leaf entries with 5-byte keys and a prefix of 2 take 9 + 7 + 7 = 23
// bytes.
std::size_t PackedEntriesSize(std::span<const IndexEntry> entries, bool leaf, std::size_t prefix) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t n = entries[i].key.size() + Trailer(leaf);
    total += i == 0 ? n : n - std::min(prefix, n);
  }
  return total;
}

bool EntriesFit(std::span<const IndexEntry> entries, bool leaf, std::size_t page_size) {
  std::size_t capacity = IndexEntryCapacity(page_size);
  // The uncompressed layout is tried first, the same order kWhenNeeded follows in BuildIndexPage.
  if (PackedEntriesSize(entries, leaf, 0) <= capacity) return true;
  return PackedEntriesSize(entries, leaf, CommonKeyPrefix(entries)) <= capacity;
}

Status BuildIndexPage(const IndexPage& page, std::size_t page_size, PrefixPolicy policy,
                      std::vector<uint8_t>* out) {
  // The upper bound ties the page size to the bitmap's 453 * 8 bits of end offsets.
  if (page_size <= kIndexEntriesOffset ||
      page_size > kIndexEntriesOffset + 8 * kIndexEntryMaskSize) {
    return Status::InvalidArgument("Index pages of " + std::to_string(page_size) +
                                   " bytes are not supported");
  }
  const std::size_t capacity = IndexEntryCapacity(page_size);
  const auto& entries = page.entries;
  // All entries are checked before anything is written, so `out` is left untouched on any
  // InvalidArgument.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].data_page > 0xFFFFFF) {
      return Status::InvalidArgument("An index entry points at data page " +
                                     std::to_string(entries[i].data_page) +
                                     ", beyond the 24 bits an entry can hold");
    }
    if (i > 0 && CompareIndexEntries(entries[i - 1], entries[i]) > 0) {
      return Status::InvalidArgument("Index entries are not in order at entry " +
                                     std::to_string(i));
    }
  }

  std::vector<std::vector<uint8_t>> whole;
  whole.reserve(entries.size());
  for (const auto& e : entries) whole.push_back(EntryBytes(e, page.leaf));

  std::size_t prefix = 0;
  switch (policy) {
    case PrefixPolicy::kNone:
      break;
    case PrefixPolicy::kAlways:
      prefix = CommonKeyPrefix(entries);
      break;
    case PrefixPolicy::kWhenNeeded:
      if (PackedEntriesSize(entries, page.leaf, 0) > capacity) prefix = CommonKeyPrefix(entries);
      break;
    case PrefixPolicy::kAsGiven:
      prefix = page.prefix_length;
      // Each later entry must be longer than the prefix. Otherwise it would store zero bytes and
      // its end bit would fall on the previous entry's end.
      for (std::size_t i = 1; i < whole.size(); ++i) {
        if (whole[i].size() <= prefix || whole[0].size() < prefix ||
            !std::equal(whole[0].begin(), whole[0].begin() + prefix, whole[i].begin())) {
          return Status::InvalidArgument("Index entry " + std::to_string(i) +
                                         " does not share the page's prefix");
        }
      }
      break;
  }
  // With fewer than two entries there is nothing to share, so the prefix is 0, except under
  // kAsGiven, where the header keeps the given length.
  if (whole.size() < 2 && policy != PrefixPolicy::kAsGiven) prefix = 0;

  const std::size_t used = PackedEntriesSize(entries, page.leaf, prefix);
  if (used > capacity) {
    return Status::InvalidArgument("Index entries need " + std::to_string(used) +
                                   " bytes; a page holds " + std::to_string(capacity));
  }

  // Zero-filling clears the bitmap and any unused entry bytes before the header and entries go in.
  out->assign(page_size, 0);
  uint8_t* p = out->data();
  PutIndexPageHeader(page, capacity - used, prefix, p);

  std::size_t pos = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    std::size_t skip = i == 0 ? 0 : prefix;
    std::copy(whole[i].begin() + skip, whole[i].end(), p + kIndexEntriesOffset + pos);
    pos += whole[i].size() - skip;
    // The end bit is set after pos advances. For example, a first entry of 9 bytes sets bit 9,
    // which is bit 1 of mask byte 1.
    p[kIndexEntryMaskOffset + pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
  }
  return Status::OK();
}

// For a page size BuildIndexPage rejects, the result is an empty vector, which callers need to
// test before treating it as a page.
std::vector<uint8_t> EmptyIndexPage(uint32_t tdef_page, std::size_t page_size) {
  IndexPage page;
  page.tdef_page = tdef_page;
  std::vector<uint8_t> out;
  // An empty leaf always fits; the status can only fail for unsupported page sizes.
  if (!BuildIndexPage(page, page_size, PrefixPolicy::kNone, &out).ok()) out.clear();
  return out;
}

}  // namespace jet::keys
