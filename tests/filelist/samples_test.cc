// Copyright 2026 Harrowfen. All rights reserved.
//
// Module Main: the descrambler and the sample loader, with the real settings store in a
// temporary folder.

#include "filelist/samples.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "scripted_ui_host.h"
#include "filelist/cp1252.h"
#include "temp_tree.h"

namespace tq {
namespace {

using testing::TempTree;

QList<int> Codes(const QString& text) {
  QList<int> codes;
  for (QChar c : text) codes.append(cp1252::Encode(c));
  return codes;
}

const QString kKey = QStringLiteral("marmoset");

TEST(DescrambleTest, CodesAndTheKeyCycle) {
  // Nine "m": the ninth character meets the key's first letter again.
  EXPECT_EQ(Codes(DescrambleText(QStringLiteral("mmmmmmmmm"), kKey)),
            (QList<int>{255, 12, 250, 255, 253, 249, 8, 248, 255}));
  // One above the key character gives code 1; a code from 128 to 159 counts as its
  // Windows-1252 value, not its Unicode one.
  EXPECT_EQ(Codes(DescrambleText(QStringLiteral("n"), kKey)), QList<int>{1});
  EXPECT_EQ(DescrambleText(QStringLiteral("\u20ac"), kKey), cp1252::Decode(128 - 109));
  EXPECT_EQ(DescrambleText(QString(), kKey), QString());
}

TEST(DescrambleTest, ScrambleIsItsInverseAndLengthIsKept) {
  const QString plain =
      QStringLiteral("/opt/Tabloquill/Samples/people.txt|/home/ren\u00e9e/\u20ac rates.csv|\u00ff");
  const std::optional<QString> scrambled = ScrambleText(plain, kKey);
  ASSERT_TRUE(scrambled.has_value());
  EXPECT_EQ(scrambled->size(), plain.size());
  EXPECT_NE(*scrambled, plain);
  EXPECT_EQ(DescrambleText(*scrambled, kKey), plain);
  // Characters the code page lacks cannot be stored.
  EXPECT_FALSE(ScrambleText(QStringLiteral("/tmp/\u0151.txt"), kKey).has_value());

  // No 16-bit limit on the text length.
  const QString long_plain(40000, u'x');
  const QString long_scrambled = *ScrambleText(long_plain, kKey);
  CountingYieldHost yielder;
  YieldClock clock(&yielder);
  EXPECT_EQ(DescrambleText(long_scrambled, kKey, &clock), long_plain);
  EXPECT_EQ(yielder.count, 40000);
}

class LoadSamplesTest : public ::testing::Test {
 protected:
  LoadSamplesTest() : store_(config_.path(), QStringLiteral("tabloquill-filelist-test")) {}

  void SetUp() override { ASSERT_TRUE(tree_.ok()); }

  void StoreSamples(const QStringList& paths) {
    store_.saveSetting(QStringLiteral("Snapshot"), *ScrambleText(paths.join(u'|'), kKey));
  }

  int Load() { return LoadSampleFiles(&list_, {&store_, &messages_, &opener_, nullptr}, kFolder); }

  struct RecordingOpener : UrlOpener {
    bool Open(const QUrl& url) override {
      opened.append(url);
      return true;
    }
    QList<QUrl> opened;
  };

  const QString kFolder = QStringLiteral("/opt/tabloquill");
  QTemporaryDir config_;
  SettingsStore store_;
  TempTree tree_;
  FileList list_;
  ScriptedMessageHost messages_;
  RecordingOpener opener_;
};

TEST_F(LoadSamplesTest, NoSnapshotAppendsNothingButStillAsks) {
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(list_.Count(), 0);
  ASSERT_EQ(messages_.shown.size(), 1);
  EXPECT_TRUE(messages_.shown[0].question);
  EXPECT_TRUE(messages_.shown[0].text.startsWith(
      QStringLiteral("Would you like this software to open the folder")));
  EXPECT_TRUE(opener_.opened.isEmpty());  // answered No

  store_.saveSetting(QStringLiteral("Snapshot"), QString());
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(messages_.shown.size(), 2);
}

TEST_F(LoadSamplesTest, ExistingUnlistedSamplesAreAppendedOnce) {
  const QString people = tree_.File(QStringLiteral("people.txt"));
  const QString places = tree_.File(QStringLiteral("places.csv"));
  const QString gone = tree_.Path(QStringLiteral("deleted.txt"));
  StoreSamples({people, gone, QString(), places});

  EXPECT_EQ(Load(), 2);
  EXPECT_EQ(list_.Paths(), (QStringList{people, places}));
  EXPECT_EQ(Load(), 0);  // already listed
  EXPECT_EQ(list_.Count(), 2);

  // Only an exact text counts as listed.
  list_.Clear();
  list_.Append(people.toUpper());
  EXPECT_EQ(Load(), 2);
  EXPECT_EQ(list_.Paths(), (QStringList{people.toUpper(), people, places}));
}

TEST_F(LoadSamplesTest, YesOpensTheSamplesFolder) {
  messages_.answers.enqueue(true);
  Load();
  ASSERT_EQ(opener_.opened.size(), 1);
  EXPECT_EQ(opener_.opened[0], QUrl::fromLocalFile(QStringLiteral("/opt/tabloquill/Samples/")));
}

// The sample files we ship, listed from their own folder, as a user who stored them gets them.
TEST_F(LoadSamplesTest, ShippedSamplesLoadInTheirStoredOrder) {
  const QString folder = QStringLiteral(TQ_RESOURCES_DIR);
  QStringList shipped;
  const QStringList names =
      QDir(folder + QStringLiteral("/Samples")).entryList({QStringLiteral("*.txt")}, QDir::Files);
  for (const QString& name : names) shipped.append(folder + QStringLiteral("/Samples/") + name);
  ASSERT_GE(shipped.size(), 3);
  std::reverse(shipped.begin(), shipped.end());
  StoreSamples(shipped);
  messages_.answers.enqueue(true);
  EXPECT_EQ(LoadSampleFiles(&list_, {&store_, &messages_, &opener_, nullptr}, folder),
            shipped.size());
  EXPECT_EQ(list_.Paths(), shipped);
  EXPECT_EQ(opener_.opened, QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/Samples/"))});
}

// The tool that puts sample paths into a user's settings, and the loader reading them back.
TEST_F(LoadSamplesTest, ScrambleToolStoresWhatTheLoaderReads) {
  const QString people = tree_.File(QStringLiteral("people.txt"));
  const QString accented = tree_.File(QStringLiteral("caf\u00e9 \u20ac.csv"));
  QTemporaryDir tool_config;
  ASSERT_TRUE(tool_config.isValid());
  QProcess tool;
  tool.start(QStringLiteral(TQ_SCRAMBLE_TOOL),
             {QStringLiteral("--config"), tool_config.path(), people, accented});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  const SettingsStore written(tool_config.path(), QStringLiteral("tabloquill-filelist-test"));
  store_.saveSetting(QStringLiteral("Snapshot"), written.getSetting(QStringLiteral("Snapshot")));
  EXPECT_EQ(Load(), 2);
  EXPECT_EQ(list_.Paths(), (QStringList{people, accented}));

  // A path the scrambling cannot carry is refused, and nothing is stored.
  QProcess refused;
  refused.start(QStringLiteral(TQ_SCRAMBLE_TOOL),
                {QStringLiteral("--config"), tool_config.path(), QStringLiteral("/a|b")});
  ASSERT_TRUE(refused.waitForFinished(60000));
  EXPECT_NE(refused.exitCode(), 0);
}

}  // namespace
}  // namespace tq
