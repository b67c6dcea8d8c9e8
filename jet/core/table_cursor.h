// Copyright 2026 Harrowfen. All rights reserved.
//
// TableCursor: scans a table's data pages, as listed by its owned-pages usage map, and
// decodes each live row. Deleted rows are skipped; overflow rows are followed to where
// their data lives.

#ifndef TABLOQUILL_JET_CORE_TABLE_CURSOR_H_
#define TABLOQUILL_JET_CORE_TABLE_CURSOR_H_

#include <memory>
#include <string>
#include <vector>

#include "core/layout.h"
#include "core/pager.h"
#include "core/row_decoder.h"
#include "jet/database.h"

namespace jet {

// Longest chain of overflow pointers followed for one row.
inline constexpr int kMaxOverflowHops = 8;

class TableCursor : public RowCursor {
 public:
  TableCursor(std::shared_ptr<const TableDef> def, Pager* pager, const Layout& layout,
              uint16_t code_page);
  // Reads the owned-pages map; call once before Next().
  Status Init();

  bool Next() override;
  const Status& status() const override { return status_; }
  const std::vector<Value>& values() const override { return values_; }
  RowRef position() const override { return position_; }

 private:
  bool Fail(Status s) {
    status_ = std::move(s);
    done_ = true;
    return false;
  }
  // Follows an overflow pointer; on success *row/*len point into overflow_.
  Status FollowOverflow(const char* data, size_t size, const char** row, size_t* len);

  std::shared_ptr<const TableDef> def_;
  Pager* pager_;
  Layout layout_;
  RowDecoder decoder_;
  std::vector<uint32_t> pages_;
  size_t next_page_ = 0;
  std::string page_;
  bool page_loaded_ = false;
  uint32_t page_no_ = 0;
  uint32_t rows_on_page_ = 0;
  uint32_t next_row_ = 0;
  std::string overflow_;
  std::vector<Value> values_;
  RowRef position_;
  Status status_;
  bool done_ = false;
};

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_TABLE_CURSOR_H_
