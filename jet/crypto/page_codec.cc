// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/page_codec.h"

#include "crypto/secret.h"

namespace jet::crypto {

PageCodec::~PageCodec() {
  // Only the plain copies are wiped; the stored forms are the page bytes as they are on disk.
  for (Slot& slot : slots_) Wipe(slot.plain.data(), slot.plain.size());
}

Status PageCodec::Decode(uint32_t page_no, char* page, size_t size) {
  if (page_no == 0) return Status::OK();
  if (IsIdentity()) return DecodeInPlace(page_no, page, size);
  // Pages with the same remainder mod 64, such as 5 and 69, share a slot and evict each other.
  Slot& slot = slots_[page_no % kSlots];
  if (slot.page == page_no && slot.stored.size() == size &&
      std::memcmp(slot.stored.data(), page, size) == 0) {
    std::memcpy(page, slot.plain.data(), size);
    return Status::OK();
  }
  // The slot is marked empty before decoding, so a failed DecodeInPlace cannot leave new stored
  // bytes paired with an old plain page.
  slot.page = 0;
  slot.stored.assign(page, size);
  JET_RETURN_IF_ERROR(DecodeInPlace(page_no, page, size));
  slot.plain.assign(page, size);
  slot.page = page_no;
  return Status::OK();
}

Status PageCodec::Encode(uint32_t page_no, const char* plain, char* out, size_t size) {
  if (page_no == 0 || IsIdentity()) {
    if (out != plain) std::memcpy(out, plain, size);
    return Status::OK();
  }
  Slot& slot = slots_[page_no % kSlots];
  slot.page = 0;
  slot.plain.assign(plain, size);  // before `out`, which may be the same buffer
  if (out != plain) std::memcpy(out, plain, size);
  JET_RETURN_IF_ERROR(EncodeInPlace(page_no, out, size));
  // Keeping the stored form lets the next Decode of exactly these bytes skip the cipher.
  slot.stored.assign(out, size);
  slot.page = page_no;
  return Status::OK();
}

}  // namespace jet::crypto
