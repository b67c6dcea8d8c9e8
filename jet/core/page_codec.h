// Copyright 2026 Harrowfen. All rights reserved.
//
// PageCodec: the pager's hook for page encryption. It lives apart from the pager so the
// cipher layer can implement it without linking the rest of the engine.

#ifndef TABLOQUILL_JET_CORE_PAGE_CODEC_H_
#define TABLOQUILL_JET_CORE_PAGE_CODEC_H_

#include <cstddef>
#include <cstdint>

#include "jet/status.h"

namespace jet {

class PageCodec {
 public:
  virtual ~PageCodec() = default;
  // Turns a stored page into its plain form, in place.
  virtual Status Decode(uint32_t page, char* data, size_t size) = 0;
  // Writes the stored form of plain into out (both size bytes).
  virtual Status Encode(uint32_t page, const char* plain, char* out, size_t size) = 0;
};

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_PAGE_CODEC_H_
