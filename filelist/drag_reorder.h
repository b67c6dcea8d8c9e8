// Copyright 2026 Harrowfen. All rights reserved.
//
// Reordering the list by dragging an entry over the others. A press arms the drag, a click
// on an entry picks it, and every move over a different entry swaps the two texts, so the
// dragged path travels with the pointer and each entry passed over moves back one place.
// When the pointer skips rows between two moves, only the dragged entry and the entry
// finally under the pointer trade places.
//
// The class holds only the drag state; the list widget feeds it mouse events and applies
// the selection and scrolling it asks for.

#ifndef TABLOQUILL_FILELIST_DRAG_REORDER_H_
#define TABLOQUILL_FILELIST_DRAG_REORDER_H_

#include <QPersistentModelIndex>

#include "filelist/file_list.h"

namespace tq {

class DragReorder {
 public:
  // Where the pointer is within the list's visible height.
  enum class Zone { kTop, kMiddle, kBottom };

  struct Step {
    bool swapped = false;
    int select_row = -1;  // row to select after a swap
    int scroll_row = -1;  // row to scroll into view, or -1
  };

  explicit DragReorder(FileList* list) : list_(list) {}

  // Mouse button pressed on the list.
  void Press() { armed_ = true; }
  // An entry was clicked: it becomes the dragged entry.
  void ItemClick(int row);
  // The pointer moved over `target_row` (-1 when over no entry), in `zone`.
  Step MoveOver(int target_row, Zone zone);
  // Mouse button released. The dragged entry is kept until the next click.
  void Release() { armed_ = false; }

  bool armed() const { return armed_; }
  // The dragged entry's row, or -1 when none (never picked, or removed since).
  int dragged_row() const { return dragged_.isValid() ? dragged_.row() : -1; }

  // The top and bottom quarters of the visible height scroll; the middle does not.
  static Zone ZoneFor(int y, int visible_height);

 private:
  FileList* list_;
  bool armed_ = false;
  QPersistentModelIndex dragged_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_DRAG_REORDER_H_
