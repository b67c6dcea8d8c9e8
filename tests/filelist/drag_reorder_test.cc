// Copyright 2026 Harrowfen. All rights reserved.
//
// Reordering by dragging: the drag state on its own, then the real control driven by mouse
// events offscreen.

#include "filelist/drag_reorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "filelist/file_list_view.h"

namespace tq {
namespace {

using Zone = DragReorder::Zone;

// A move holds the row under the pointer and the zone inside it. The zone defaults to the middle,
// so a case only needs to give rows; -1 and 7 lie off the four entries.
struct Move {
  int row;
  Zone zone = Zone::kMiddle;
};

// last_selected takes the select_row of the last move that swapped.
struct ReorderCase {
  const char* name;
  QStringList start;
  int clicked;
  QList<Move> moves;
  QStringList expected;
  int last_selected;  // -1: nothing swapped
};

// Trace of "slow drag to row 3": a is clicked at 0. The move over row 0 is a move over itself. The
// first move over row 1 swaps, giving b a c d, and the repeat does nothing because a is already
// there. Row 2 then gives b c a d and selects 2. "Jump to row 4" swaps rows 0 and 3 directly and
// shifts nothing. A move over an equal path reports no swap, yet the entry still counts as at row
// 0, so the later move over row 2 swaps a with b.
TEST(DragReorderTest, DraggedPathTravelsWithThePointer) {
  const QStringList abcd{"a", "b", "c", "d"};
  const ReorderCase cases[] = {
      {"slow drag to row 3", abcd, 0, {{0}, {1}, {1}, {2}}, {"b", "c", "a", "d"}, 2},
      {"jump to row 4", abcd, 0, {{3}}, {"d", "b", "c", "a"}, 3},
      {"slow drag upwards", abcd, 3, {{2}, {1}}, {"a", "d", "b", "c"}, 1},
      {"off the entries", abcd, 1, {{-1}, {7}}, abcd, -1},
      {"over a duplicate", {"a", "a", "b"}, 0, {{1}}, {"a", "a", "b"}, -1},
      {"past a duplicate", {"a", "a", "b"}, 0, {{1}, {2}}, {"b", "a", "a"}, 2},
  };
  for (const ReorderCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list;
    list.AppendAll(c.start);
    DragReorder drag(&list);
    drag.Press();
    drag.ItemClick(c.clicked);
    int last_selected = -1;
    for (const Move& move : c.moves) {
      // Each step reports whether it swapped, the row to select and the row to scroll into view.
      const DragReorder::Step step = drag.MoveOver(move.row, move.zone);
      if (step.swapped) last_selected = step.select_row;
    }
    EXPECT_EQ(list.Paths(), c.expected);
    EXPECT_EQ(last_selected, c.last_selected);
  }
}

// Moves swap only between Press and Release, and only once an entry has been picked.
TEST(DragReorderTest, OnlyArmedMovesSwapAndTheDraggedEntryOutlivesRelease) {
  FileList list;
  list.AppendAll({"a", "b", "c"});
  DragReorder drag(&list);
  EXPECT_FALSE(drag.MoveOver(1, Zone::kMiddle).swapped);  // no press yet
  drag.Press();
  EXPECT_FALSE(drag.MoveOver(1, Zone::kMiddle).swapped);  // nothing picked yet
  drag.ItemClick(0);
  // Release ends the drag but keeps dragged_row.
  drag.Release();
  EXPECT_FALSE(drag.MoveOver(1, Zone::kMiddle).swapped);
  EXPECT_EQ(drag.dragged_row(), 0);
  // A press without a click on an entry drags the entry picked last.
  drag.Press();
  // After the swap, the dragged entry a sits at row 2. dragged_row follows the entry through
  // swaps, which is why removing row 2 below forgets it.
  EXPECT_TRUE(drag.MoveOver(2, Zone::kMiddle).swapped);
  EXPECT_EQ(list.Paths(), (QStringList{"c", "b", "a"}));
  // Removing the dragged entry forgets it.
  list.RemoveAt(2);
  EXPECT_EQ(drag.dragged_row(), -1);
  EXPECT_FALSE(drag.MoveOver(0, Zone::kMiddle).swapped);
}

// scroll_row names the row beside the target: the one above for the top zone and the one below for
// the bottom zone. It is -1 in the middle zone, or when that neighbour would fall off the list, as
// above row 0 or below row 4.
TEST(DragReorderTest, SwapsNearTheEdgesScrollTheNextRowIntoView) {
  struct Case {
    int from, to;
    Zone zone;
    int scroll_row;
  } cases[] = {
      {2, 3, Zone::kTop, 2},  {0, 1, Zone::kBottom, 2},  {1, 2, Zone::kMiddle, -1},
      {1, 0, Zone::kTop, -1}, {3, 4, Zone::kBottom, -1},
  };
  for (const Case& c : cases) {
    // The trace label joins the two rows, e.g. 23 for a move from 2 to 3.
    SCOPED_TRACE(c.from * 10 + c.to);
    FileList list;
    list.AppendAll({"a", "b", "c", "d", "e"});
    DragReorder drag(&list);
    drag.Press();
    drag.ItemClick(c.from);
    EXPECT_EQ(drag.MoveOver(c.to, c.zone).scroll_row, c.scroll_row);
  }
  // ZoneFor takes a y position and a height. With height 200 the boundaries fall at 50 and 150, a
  // quarter of the height from each edge.
  EXPECT_EQ(DragReorder::ZoneFor(0, 200), Zone::kTop);
  EXPECT_EQ(DragReorder::ZoneFor(49, 200), Zone::kTop);
  EXPECT_EQ(DragReorder::ZoneFor(50, 200), Zone::kMiddle);
  EXPECT_EQ(DragReorder::ZoneFor(149, 200), Zone::kMiddle);
  EXPECT_EQ(DragReorder::ZoneFor(150, 200), Zone::kBottom);
}

class DragOnControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.resize(500, 300);
    view_.show();
    view_.list()->AppendAll({"a", "b", "c", "d"});
  }

  QPoint RowCenter(int row) { return view_.visualRect(view_.list()->index(row)).center(); }

  // A move event carries no button of its own, only the held buttons, while a press or a release
  // names the left button. Events go to the viewport, which receives the item view's mouse input.
  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent event(type, local, view_.viewport()->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view_.viewport(), &event);
  }

  FileListView view_;
};

TEST_F(DragOnControlTest, DraggingAnEntryDownReordersTheList) {
  // With the icon loaded, a press switches the viewport to a bitmap cursor, and the release
  // restores the arrow.
  view_.SetDragIconPath(QStringLiteral(TQ_RESOURCES_DIR "/drag.ico"));
  Send(QEvent::MouseButtonPress, RowCenter(0), Qt::LeftButton);
  EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::BitmapCursor);
  Send(QEvent::MouseMove, RowCenter(1), Qt::LeftButton);
  Send(QEvent::MouseMove, RowCenter(2), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, RowCenter(2), Qt::NoButton);
  EXPECT_EQ(view_.list()->Paths(), (QStringList{"b", "c", "a", "d"}));
  // The selection follows the dragged entry to the row it ended on.
  EXPECT_EQ(view_.SelectedRow(), 2);
  EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
  // Moving after the release changes nothing.
  Send(QEvent::MouseMove, RowCenter(3), Qt::NoButton);
  EXPECT_EQ(view_.list()->Paths(), (QStringList{"b", "c", "a", "d"}));
}

// Without the icon, the press leaves the pointer as it was, yet dragging d from row 3 over row 0
// still swaps the two: d b c a.
TEST_F(DragOnControlTest, MissingDragIconKeepsThePointerAndTheDrag) {
  view_.SetDragIconPath(QStringLiteral("/nonexistent/drag.ico"));
  Send(QEvent::MouseButtonPress, RowCenter(3), Qt::LeftButton);
  EXPECT_NE(view_.viewport()->cursor().shape(), Qt::BitmapCursor);
  Send(QEvent::MouseMove, RowCenter(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, RowCenter(0), Qt::NoButton);
  EXPECT_EQ(view_.list()->Paths(), (QStringList{"d", "b", "c", "a"}));
}

TEST_F(DragOnControlTest, SwapsNearTheListsEdgesScrollIt) {
  QStringList many;
  for (int i = 0; i < 100; ++i) many.append(QStringLiteral("/data/f%1.txt").arg(i));
  view_.list()->Clear();
  view_.list()->AppendAll(many);
  // Pending events run here, so that row geometry and the scroll bar's range are settled before
  // they are measured.
  QCoreApplication::processEvents();
  QScrollBar* bar = view_.verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  const int height = view_.viewport()->height();
  // The last row whose centre lies inside the list.
  int last = 0;
  while (last + 1 < 100 && RowCenter(last + 1).y() < height) ++last;
  // The last row must lie in the lowest quarter of the list, so that a move onto it lands in the
  // bottom zone.
  ASSERT_GE(RowCenter(last).y(), height * 3 / 4);

  // In the middle nothing scrolls.
  Send(QEvent::MouseButtonPress, RowCenter(4), Qt::LeftButton);
  Send(QEvent::MouseMove, RowCenter(5), Qt::LeftButton);
  EXPECT_EQ(view_.list()->At(5), QStringLiteral("/data/f4.txt"));
  EXPECT_EQ(bar->value(), 0);
  Send(QEvent::MouseButtonRelease, RowCenter(5), Qt::NoButton);

  // Near the bottom, a swap brings the row below the target into view.
  Send(QEvent::MouseButtonPress, RowCenter(last - 1), Qt::LeftButton);
  Send(QEvent::MouseMove, RowCenter(last), Qt::LeftButton);
  // The swap put the dragged entry on the last visible row, and the bar moved down to show the row
  // below it.
  EXPECT_EQ(view_.list()->At(last), QString(many[last - 1]));
  EXPECT_GT(bar->value(), 0);
  Send(QEvent::MouseButtonRelease, RowCenter(last), Qt::NoButton);

  // Near the top, the row above the target.
  const int scrolled = bar->value();
  // The row under the top pixel may be only partly shown, hence the next one.
  const int first = view_.indexAt(QPoint(5, 1)).row() + 1;  // first row fully shown
  const QString dragged = view_.list()->At(first);
  Send(QEvent::MouseButtonPress, RowCenter(first), Qt::LeftButton);
  const QPoint top_edge(RowCenter(first).x(), 1);  // over the row above, maybe half shown
  Send(QEvent::MouseMove, top_edge, Qt::LeftButton);
  // The entry moved up one row, and the bar moved up to show the row above it.
  EXPECT_EQ(view_.list()->At(first - 1), dragged);
  EXPECT_LT(bar->value(), scrolled);
  Send(QEvent::MouseButtonRelease, top_edge, Qt::NoButton);
}

}  // namespace
}  // namespace tq
