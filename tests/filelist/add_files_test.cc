// Copyright 2026 Harrowfen. All rights reserved.
//
// The two adding buttons with scripted dialogs and the real settings store in a temporary
// folder.

#include "filelist/add_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "scripted_ui_host.h"
#include "temp_tree.h"

namespace tq {
namespace {

using testing::TempTree;

class AddFilesTest : public ::testing::Test {
 protected:
  AddFilesTest()
      : store_(config_.path(), QStringLiteral("tabloquill-filelist-test")),
        commands_(&list_, {&store_, &pointer_, &messages_, &input_, &dialog_, &yielder_}) {}

  QString Setting(const char* key) { return store_.getSetting(QString::fromLatin1(key)); }

  QTemporaryDir config_;
  SettingsStore store_;
  FileList list_;
  ScriptedPointerHost pointer_;
  ScriptedMessageHost messages_;
  ScriptedInputHost input_;
  ScriptedFileDialogHost dialog_;
  CountingYieldHost yielder_;
  AddFileCommands commands_;
};

TEST_F(AddFilesTest, FileDialogSelectionIsAppendedInTheDialogsOrder) {
  dialog_.open_answers.enqueue({QStringLiteral("/data//one.txt")});
  dialog_.open_answers.enqueue({QStringLiteral("/data//z.csv"), QStringLiteral("/data/a.txt"),
                                QStringLiteral("/data/one.txt")});
  dialog_.open_answers.enqueue({});  // cancelled
  commands_.AddTextFiles();
  commands_.AddTextFiles();
  commands_.AddTextFiles();
  // One file is taken as returned; several have doubled separators collapsed. Duplicates stay.
  EXPECT_EQ(list_.Paths(),
            (QStringList{"/data//one.txt", "/data/z.csv", "/data/a.txt", "/data/one.txt"}));
  ASSERT_EQ(dialog_.open_requests.size(), 3);
  const FileOpenRequest& request = dialog_.open_requests.first();
  EXPECT_EQ(request.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
  EXPECT_EQ(request.filter, QStringLiteral("Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv|"
                                           "All Files (*.*)|*.*|"));
  EXPECT_EQ(request.flags, 2621953);
  EXPECT_TRUE(request.multi_select);
  EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(AddFilesTest, AddAllScansTheChosenFolderWhileBusy) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  tree.File(QStringLiteral("r.txt"));
  tree.File(QStringLiteral("r.csv"));
  tree.File(QStringLiteral("sub/s.TXT"));
  tree.File(QStringLiteral("sub/~s.txt"));
  store_.saveSetting(QStringLiteral("LastFolder"), QStringLiteral("/previous"));

  input_.answers.enqueue(QStringLiteral("TXT"));
  dialog_.folder_answers.enqueue(tree.root());
  EXPECT_EQ(commands_.AddAllFilesInFolder(), 2);
  EXPECT_EQ(list_.Paths(), tree.Paths({"r.txt", "sub/s.TXT"}));
  EXPECT_EQ(input_.defaults, QStringList{"txt"});  // nothing stored yet
  EXPECT_TRUE(
      input_.prompts.first().startsWith(QStringLiteral("Enter file extension to load:\r\r")));
  EXPECT_EQ(dialog_.folder_starts, QStringList{"/previous"});
  EXPECT_EQ(Setting("Extension"), QStringLiteral("TXT"));
  EXPECT_EQ(Setting("LastFolder"), tree.root());
  EXPECT_EQ(pointer_.history, (QList<int>{kPointerBusy, kPointerDefault}));
  EXPECT_GT(yielder_.count, 0);

  // The same folder again lists its files again, with the new defaults offered.
  input_.answers.enqueue(QStringLiteral("*"));
  dialog_.folder_answers.enqueue(tree.root());
  EXPECT_EQ(commands_.AddAllFilesInFolder(), 3);
  EXPECT_EQ(input_.defaults.last(), QStringLiteral("TXT"));
  EXPECT_EQ(dialog_.folder_starts.last(), tree.root());
  EXPECT_EQ(list_.Count(), 5);
}

TEST_F(AddFilesTest, CancellingStopsAtTheRightStep) {
  // Cancelling the prompt: nothing stored, no browser.
  EXPECT_EQ(commands_.AddAllFilesInFolder(), 0);
  EXPECT_TRUE(dialog_.folder_starts.isEmpty());
  EXPECT_EQ(Setting("Extension"), QString());

  // Cancelling the browser: the answer is kept, the last folder is not touched.
  input_.answers.enqueue(QStringLiteral("csv"));
  EXPECT_EQ(commands_.AddAllFilesInFolder(), 0);
  EXPECT_EQ(dialog_.folder_starts.size(), 1);
  EXPECT_EQ(Setting("Extension"), QStringLiteral("csv"));
  EXPECT_EQ(Setting("LastFolder"), QString());
  EXPECT_TRUE(pointer_.history.isEmpty());
  EXPECT_EQ(list_.Count(), 0);
}

}  // namespace
}  // namespace tq
