// Copyright 2026 Harrowfen. All rights reserved.
//
// Drops from the file manager onto the real list control, offscreen.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "scripted_ui_host.h"
#include "filelist/file_list_view.h"
#include "temp_tree.h"

namespace tq {
namespace {

using testing::TempTree;

// The scripted hosts stand in for the pointer, the message box and yielding, which a dropped
// folder's scan uses.
class DropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    view_.SetHosts(&pointer_, &messages_, &yielder_);
    view_.resize(500, 300);
    view_.show();
  }

  // The data holds file URLs for the given paths, as a file manager sends them.
  static std::unique_ptr<QMimeData> Files(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
  }

  bool DragEnterAccepted(const QMimeData* data) {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view_.viewport(), &enter);
    return enter.isAccepted();
  }

  // A move counts only if it is accepted and keeps a drop action; an accepted move with
  // IgnoreAction still counts as refused.
  bool DragMoveAccepted(const QMimeData* data) {
    QDragMoveEvent move(QPoint(30, 30), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view_.viewport(), &move);
    return move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
  }

  // As the platform delivers a drop: it reaches the list only after the list accepted the
  // drag's entry, which makes the list the drop target.
  void Drop(const QMimeData* data) {
    // The entry's result is ignored, so refused data is still dropped, which lets a test check
    // that such a drop adds nothing.
    DragEnterAccepted(data);
    QDropEvent drop(QPointF(25, 25), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view_.viewport(), &drop);
    // A dropped folder is scanned once the drop has returned.
    QCoreApplication::processEvents();
  }

  QStringList Paths() const { return view_.list()->Paths(); }

  TempTree tree_;
  FileListView view_;
  ScriptedPointerHost pointer_;
  ScriptedMessageHost messages_;
  CountingYieldHost yielder_;
};

// Dropped files keep their order and are taken without checks: a missing path, a listed duplicate,
// a '~' name and a non-text extension are all appended.
TEST_F(DropTest, DroppedFilesAreAppendedAsTheyAre) {
  view_.list()->Append(QStringLiteral("/x/already.txt"));
  const QStringList dropped{tree_.File(QStringLiteral("b.bin")),
                            QStringLiteral("/x/already.txt"),  // listed and missing: no test
                            tree_.File(QStringLiteral("~a.txt"))};
  const auto data = Files(dropped);
  EXPECT_TRUE(DragEnterAccepted(data.get()));
  EXPECT_TRUE(DragMoveAccepted(data.get()));
  Drop(data.get());
  EXPECT_EQ(Paths(), QStringList{"/x/already.txt"} + dropped);
}

// Each dropped folder expands in place, in drop order, and its files follow the scan's level
// order. '~' and hidden files are left out. pointer_.value is set so that any pointer change would
// show in the history.
TEST_F(DropTest, DroppedFoldersBringEveryFileBelowThem) {
  tree_.File(QStringLiteral("one/top.log"));
  tree_.File(QStringLiteral("one/README"));
  tree_.File(QStringLiteral("one/~skip.txt"));
  tree_.File(QStringLiteral("one/.hidden"));
  tree_.File(QStringLiteral("one/in/deep.txt"));
  tree_.File(QStringLiteral("two/t.csv"));
  const QString loose = tree_.File(QStringLiteral("loose.txt"));
  pointer_.value = kPointerDefault;

  const auto data =
      Files({tree_.Path(QStringLiteral("one")), loose, tree_.Path(QStringLiteral("two"))});
  Drop(data.get());
  EXPECT_EQ(Paths(), tree_.Paths({"one/README", "one/top.log", "one/in/deep.txt", "loose.txt",
                                  "two/t.csv"}));
  // No prompt, no busy pointer.
  EXPECT_TRUE(pointer_.history.isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
}

// Plain text, even text holding a path, and a web URL are refused both on entry and on move.
// Dropping them anyway adds nothing.
TEST_F(DropTest, AnythingButLocalFilesIsRefused) {
  QMimeData text;
  text.setText(QStringLiteral("/etc/hosts"));
  EXPECT_FALSE(DragEnterAccepted(&text));
  EXPECT_FALSE(DragMoveAccepted(&text));
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
  EXPECT_FALSE(DragEnterAccepted(&web));
  Drop(&text);
  Drop(&web);
  EXPECT_TRUE(Paths().isEmpty());
}

// A click first goes through the control's own mouse handling. A later drop from outside must
// still be accepted and appended at the end.
TEST_F(DropTest, DropsStillWorkAfterAnEntryWasClicked) {
  view_.list()->AppendAll({QStringLiteral("a"), QStringLiteral("b")});
  const QPoint on_first = view_.visualRect(view_.list()->index(0)).center();
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, on_first);
  const auto data = Files({tree_.File(QStringLiteral("c.txt"))});
  EXPECT_TRUE(DragEnterAccepted(data.get()));
  Drop(data.get());
  EXPECT_EQ(Paths(), (QStringList{"a", "b", tree_.Path(QStringLiteral("c.txt"))}));
}

}  // namespace
}  // namespace tq
