// Copyright 2026 Harrowfen. All rights reserved.
//
// The file-list buttons of the import window, clicked on real controls offscreen, with
// scripted dialogs and the real settings store in a temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include "app/scripted_ui_host.h"
#include "filelist/file_list_handlers.h"
#include "filelist/samples.h"
#include "temp_tree.h"

namespace tq {
namespace {

using testing::TempTree;

// Records each URL it is asked to open and reports success without opening anything, so a test can
// check which folder the samples button requested.
struct RecordingOpener : UrlOpener {
  bool Open(const QUrl& url) override {
    opened.append(url);
    return true;
  }
  QList<QUrl> opened;
};

class HandlersTest : public ::testing::Test {
 protected:
  // config_ is declared before store_, so the temporary folder already exists when the store is
  // built from its path in this initializer list.
  HandlersTest() : store_(config_.path(), QStringLiteral("tabloquill-filelist-test")) {
    auto* layout = new QVBoxLayout(&window_);
    view_ = new FileListView(&window_);
    layout->addWidget(view_);
    // The window owns the buttons, the view and the handlers through Qt parenting, so the fixture
    // never deletes them itself.
    for (QPushButton*& button : buttons_) {
      button = new QPushButton(&window_);
      layout->addWidget(button);
    }
    handlers_ = new FileListHandlers(view_,
                                     {&store_, &messages_, &pointer_, &input_, &dialog_, &yielder_,
                                      &opener_, QStringLiteral(TQ_RESOURCES_DIR)},
                                     &window_);
    // The argument order follows the enum below: move up, add files, add folder, move down, clear,
    // samples.
    handlers_->Connect(buttons_[0], buttons_[1], buttons_[2], buttons_[3], buttons_[4],
                       buttons_[5]);
    window_.resize(500, 500);
    window_.show();
  }

  void Click(int which) { QTest::mouseClick(buttons_[which], Qt::LeftButton); }
  QStringList Paths() const { return view_->list()->Paths(); }

  // Indexes into buttons_, matching the order passed to Connect.
  enum { kMoveUp, kAddFiles, kAddFolder, kMoveDown, kClear, kSamples };

  QTemporaryDir config_;
  SettingsStore store_;
  ScriptedMessageHost messages_;
  ScriptedPointerHost pointer_;
  ScriptedInputHost input_;
  ScriptedFileDialogHost dialog_;
  CountingYieldHost yielder_;
  RecordingOpener opener_;
  QWidget window_;
  FileListView* view_ = nullptr;
  QPushButton* buttons_[6] = {};
  FileListHandlers* handlers_ = nullptr;
};

TEST_F(HandlersTest, EachButtonReachesItsCommand) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  tree.File(QStringLiteral("in/x.txt"));
  tree.File(QStringLiteral("in/y.csv"));

  // Each dialog and input answer is queued before its click: the file dialog returns two paths,
  // and the folder add takes the extension "txt" and then the folder, so only x.txt joins the list
  // and y.csv is skipped.
  dialog_.open_answers.enqueue({QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")});
  Click(kAddFiles);
  input_.answers.enqueue(QStringLiteral("txt"));
  dialog_.folder_answers.enqueue(tree.Path(QStringLiteral("in")));
  Click(kAddFolder);
  EXPECT_EQ(Paths(), (QStringList{"/d/a.txt", "/d/b.txt", tree.Path(QStringLiteral("in/x.txt"))}));
  // Across both adds the pointer was set busy once and then back to default.
  EXPECT_EQ(pointer_.history, (QList<int>{kPointerBusy, kPointerDefault}));

  view_->SelectRow(1);
  Click(kMoveUp);
  EXPECT_EQ(Paths().first(), QStringLiteral("/d/b.txt"));
  EXPECT_EQ(view_->SelectedRow(), 0);
  Click(kMoveDown);
  // Two moves down take "/d/b.txt" from row 0 to row 2, the last row, and the selection follows
  // it.
  Click(kMoveDown);
  EXPECT_EQ(Paths().last(), QStringLiteral("/d/b.txt"));
  EXPECT_EQ(view_->SelectedRow(), 2);

  // While the window is busy the list stays as it is; the adding buttons still work.
  pointer_.value = kPointerBusy;
  Click(kClear);
  Click(kMoveUp);
  dialog_.open_answers.enqueue({QStringLiteral("/d/c.txt")});
  Click(kAddFiles);
  // Clear and move up were ignored while busy, but add files still appended "/d/c.txt", giving
  // four rows with "/d/b.txt" still in row 2.
  EXPECT_EQ(Paths().size(), 4);
  EXPECT_EQ(Paths()[2], QStringLiteral("/d/b.txt"));
  pointer_.value = kPointerDefault;
  Click(kClear);
  EXPECT_TRUE(Paths().isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(HandlersTest, ShippedSamplesLoadOnceAndTheirFolderOpens) {
  const QString samples = QStringLiteral(TQ_RESOURCES_DIR "/Samples");
  QStringList shipped;
  const QStringList names =
      QDir(samples).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
  for (const QString& name : names) shipped.append(samples + u'/' + name);
  ASSERT_GE(shipped.size(), 3);
  // The shipped paths are stored joined by "|" and scrambled with the sample key under "Snapshot",
  // where the samples button reads them.
  store_.saveSetting(QStringLiteral("Snapshot"),
                     *ScrambleText(shipped.join(u'|'), QString::fromLatin1(kSampleKey)));

  messages_.answers.enqueue(true);
  Click(kSamples);
  // The second question has no queued answer, so the opener receives only the one URL from the
  // first click.
  Click(kSamples);  // nothing new, but the question again
  EXPECT_EQ(Paths(), shipped);
  ASSERT_EQ(messages_.shown.size(), 2);
  EXPECT_EQ(messages_.shown[0].text, QString::fromLatin1(kOpenSamplesQuestion));
  // The folder URL ends with a separator after "Samples".
  EXPECT_EQ(opener_.opened, QList<QUrl>{QUrl::fromLocalFile(samples + u'/')});
}

}  // namespace
}  // namespace tq
