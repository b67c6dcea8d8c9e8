// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/drag_reorder.h"

namespace tq {

// A row outside the list clears the dragged entry, so later moves do nothing until a valid click.
void DragReorder::ItemClick(int row) {
  dragged_ = (row >= 0 && row < list_->Count()) ? QPersistentModelIndex(list_->index(row))
                                                : QPersistentModelIndex();
}

DragReorder::Step DragReorder::MoveOver(int target_row, Zone zone) {
  Step step;
  if (!armed_ || target_row < 0 || target_row >= list_->Count()) return step;
  const int from = dragged_row();
  // Equal texts, including the dragged row itself, give no swap.
  if (from < 0 || list_->At(from) == list_->At(target_row)) return step;
  list_->Swap(from, target_row);
  // The dragged path now sits at the target's row; the reference follows it.
  dragged_ = QPersistentModelIndex(list_->index(target_row));
  step.swapped = true;
  step.select_row = target_row;
  // Scrolls one row past the target toward the edge, unless the target is already the first or
  // last row.
  if (zone == Zone::kTop && target_row > 0) {
    step.scroll_row = target_row - 1;
  } else if (zone == Zone::kBottom && target_row + 1 < list_->Count()) {
    step.scroll_row = target_row + 1;
  }
  return step;
}

DragReorder::Zone DragReorder::ZoneFor(int y, int visible_height) {
  if (visible_height <= 0) return Zone::kMiddle;
  // Quarters use integer division: with height 100, y below 25 is top and y from 75 up is bottom.
  // With height 3, every y is middle.
  if (y < visible_height / 4) return Zone::kTop;
  if (y >= visible_height - visible_height / 4) return Zone::kBottom;
  return Zone::kMiddle;
}

}  // namespace tq
