// Copyright 2026 Harrowfen. All rights reserved.
//
// The file list on its real control, offscreen: moving, removing and clearing entries, the
// busy state, ListContains and the control's column.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "scripted_ui_host.h"
#include "filelist/file_list_view.h"

namespace tq {
namespace {

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The view reads the busy state from pointer_ and sends its reports to messages_; the third
    // host is left null for these tests.
    view_.SetHosts(&pointer_, &messages_, nullptr);
    view_.resize(500, 300);
    // Showing the view gives the viewport a real size, so the row rectangles and viewport height
    // used by the mouse clicks below point at laid-out rows.
    view_.show();
  }

  // Appends after whatever is already listed, so a test that reuses the view clears it first.
  void Fill(const QStringList& paths) { view_.list()->AppendAll(paths); }
  QStringList Paths() const { return view_.list()->Paths(); }

  FileListView view_;
  ScriptedPointerHost pointer_;
  ScriptedMessageHost messages_;
};

// One row of the move table: the starting list, the row selected before the command, the
// direction, and the list and selected row expected after it.
struct MoveCase {
  const char* name;
  QStringList start;
  int selected;
  bool up;
  QStringList expected;
  int expected_selected;
};

TEST_F(FileListTest, MoveUpAndDownTradePlacesWithTheNeighbour) {
  const QStringList abc{"a", "b", "c"};
  // The duplicate rows show that a move swaps by position, not by text: selecting row 0 of
  // {"a","b","a"} and moving down swaps rows 0 and 1 into {"b","a","a"}, the selection follows to
  // row 1, and the other "a" stays where it was.
  const MoveCase cases[] = {
      {"up from 2", abc, 1, true, {"b", "a", "c"}, 0},
      {"down from 2", abc, 1, false, {"a", "c", "b"}, 2},
      {"up on first", abc, 0, true, abc, 0},
      {"down on last", abc, 2, false, abc, 2},
      {"duplicate down", {"a", "b", "a"}, 0, false, {"b", "a", "a"}, 1},
      {"duplicate up", {"a", "b", "a"}, 2, true, {"a", "a", "b"}, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own list; without the Clear, Fill would append to the previous
    // case's result.
    view_.list()->Clear();
    Fill(c.start);
    view_.SelectRow(c.selected);
    // The command is issued with the control unfocused, so the move must not depend on the list
    // holding keyboard focus.
    view_.clearFocus();
    if (c.up) {
      view_.commands()->MoveUp();
    } else {
      view_.commands()->MoveDown();
    }
    EXPECT_EQ(Paths(), c.expected);
    EXPECT_EQ(view_.SelectedRow(), c.expected_selected);
    // Every start list holds "a", so ListContains must still find it after each swap.
    EXPECT_TRUE(view_.list()->ListContains(QStringLiteral("a")));
  }
  // None of the six cases reports anything, not even the moves that cannot go past the first or
  // last row.
  EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(FileListTest, MovingWithoutSelectionReportsAndKeepsTheEntries) {
  Fill({"a", "b", "c"});
  view_.commands()->MoveUp();
  view_.commands()->MoveDown();
  // With no row selected the order stays as it was, yet each command still shows a warning.
  EXPECT_EQ(Paths(), (QStringList{"a", "b", "c"}));
  ASSERT_EQ(messages_.shown.size(), 2);
  EXPECT_EQ(messages_.shown[0].title, QStringLiteral("Application Error"));
  EXPECT_EQ(messages_.shown[0].icon, MessageIcon::kWarning);
  // Each text carries a different click-handler tag, so the two reports tell MoveUp and MoveDown
  // apart.
  EXPECT_TRUE(messages_.shown[0].text.contains(
      QStringLiteral("in Quillport2021/08/31.Form2.PushButton2_Click at line 104\r\r")));
  EXPECT_TRUE(messages_.shown[1].text.contains(
      QStringLiteral("in Quillport2021/08/31.Form2.PushButton7_Click at line 104\r\r")));
}

// An empty list has no selection either, yet unlike the test above no warning appears and
// ClearList on nothing is quiet.
TEST_F(FileListTest, EmptyListCommandsDoNothing) {
  view_.commands()->MoveUp();
  view_.commands()->MoveDown();
  view_.commands()->RemoveSelected();
  view_.commands()->ClearList();
  EXPECT_TRUE(Paths().isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
}

// Every editing path is tried while the pointer reads busy, from the command object, the Delete
// key and a double-click alike; none of them changes the list.
TEST_F(FileListTest, BusyWindowBlocksEveryEditingCommand) {
  Fill({"a", "b", "c"});
  view_.SelectRow(1);
  pointer_.value = kPointerBusy;
  view_.commands()->MoveUp();
  view_.commands()->MoveDown();
  view_.commands()->RemoveSelected();
  QTest::keyClick(&view_, Qt::Key_Delete);
  // The double-click lands on the centre of row 1, the selected row.
  QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {},
                     view_.visualRect(view_.list()->index(1)).center());
  view_.commands()->ClearList();
  EXPECT_EQ(Paths(), (QStringList{"a", "b", "c"}));

  // Only the pointer value changes between the two ClearList calls, so the busy state alone is
  // what blocked it.
  pointer_.value = kPointerDefault;
  view_.commands()->ClearList();
  EXPECT_TRUE(Paths().isEmpty());
}

TEST_F(FileListTest, DeleteKeyAndDoubleClickRemoveTheSelectedEntry) {
  Fill({"a", "b", "c", "d"});
  // Delete needs a selection; with none, all four entries stay.
  QTest::keyClick(&view_, Qt::Key_Delete);  // nothing selected
  EXPECT_EQ(Paths().size(), 4);

  view_.SelectRow(1);
  // Backspace is not a removal key: the selected row survives it.
  QTest::keyClick(&view_, Qt::Key_Backspace);
  EXPECT_EQ(Paths().size(), 4);
  QTest::keyClick(&view_, Qt::Key_Delete);
  EXPECT_EQ(Paths(), (QStringList{"a", "c", "d"}));

  // After the removal the list is {"a","c","d"}, so row 2 is "d".
  view_.SelectRow(2);
  // Anywhere in the list, also below the last entry.
  QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {},
                     QPoint(5, view_.viewport()->height() - 3));
  // The click point lies past the three rows, yet "d" is gone, so the double-click removes the
  // selected entry rather than the row under the pointer.
  EXPECT_EQ(Paths(), (QStringList{"a", "c"}));
}

TEST_F(FileListTest, ListContainsIsExactAndFollowsEveryChange) {
  FileList* list = view_.list();
  // On an empty list nothing is found.
  EXPECT_FALSE(list->ListContains(QStringLiteral("/d/a.txt")));
  Fill({"/d/a.txt", "/d/a.txt", "/d/b.txt"});
  EXPECT_TRUE(list->ListContains(QStringLiteral("/d/a.txt")));
  // The match is on the whole text and case-sensitive: a different case or a prefix does not
  // count.
  EXPECT_FALSE(list->ListContains(QStringLiteral("/d/A.txt")));
  EXPECT_FALSE(list->ListContains(QStringLiteral("/d/a.tx")));

  list->RemoveAt(0);
  // RemoveAt drops just one row, leaving the list {"/d/a.txt","/d/b.txt"}.
  EXPECT_TRUE(list->ListContains(QStringLiteral("/d/a.txt")));  // the duplicate stays
  // Row 0 now holds the last "/d/a.txt"; replacing its text removes that path from the list
  // entirely.
  list->SetText(0, QStringLiteral("/d/c.txt"));
  EXPECT_FALSE(list->ListContains(QStringLiteral("/d/a.txt")));
  EXPECT_TRUE(list->ListContains(QStringLiteral("/d/c.txt")));
  // Insert at 1 places the new path between the two existing rows, as the next check shows.
  list->Insert(1, QStringLiteral("/d/z.txt"));
  EXPECT_EQ(Paths(), (QStringList{"/d/c.txt", "/d/z.txt", "/d/b.txt"}));
  list->Clear();
  EXPECT_FALSE(list->ListContains(QStringLiteral("/d/b.txt")));
  // RemoveAt on an empty list returns false instead of removing anything.
  EXPECT_FALSE(list->RemoveAt(0));
}

TEST_F(FileListTest, ControlShowsOneTextFilesColumn) {
  EXPECT_EQ(view_.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Text Files"));
  EXPECT_EQ(view_.model()->columnCount(), 1);
  // The width depends on the screen's logical DPI, so the expected value goes through the same
  // conversion instead of a fixed pixel count.
  EXPECT_EQ(view_.columnWidth(0), FileListView::TwipsToPixels(6500, view_.logicalDpiX()));
  // At 1440 twips per inch, 6500 twips at 96 DPI is 6500 * 96 / 1440 = 433.33, which gives 433;
  // 1440 twips at 120 DPI is exactly one inch, 120 pixels.
  EXPECT_EQ(FileListView::TwipsToPixels(6500, 96), 433);
  EXPECT_EQ(FileListView::TwipsToPixels(1440, 120), 120);
  EXPECT_EQ(view_.font().family(), QStringLiteral("Arial"));
  EXPECT_TRUE(view_.font().bold());
  EXPECT_EQ(view_.font().pointSize(), 9);
  EXPECT_TRUE(view_.toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
  // The column may be dragged wider than the list.
  EXPECT_FALSE(view_.header()->stretchLastSection());
}

}  // namespace
}  // namespace tq
