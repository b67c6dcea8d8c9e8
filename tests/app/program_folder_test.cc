// Copyright 2026 Harrowfen. All rights reserved.
//
// The program folder in the two layouts: the build tree, where the program's files lie
// beside the executable, and an installed tree, where they live in the data folder.

#include "shell/program_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace tq {
namespace {

class ProgramFolderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }
  QString Make(const QString& relative) {
    const QString path = QDir::cleanPath(root_.path() + QLatin1Char('/') + relative);
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
  }
  QTemporaryDir root_;
};

TEST_F(ProgramFolderTest, BuildTreeKeepsTheExecutablesFolder) {
  const QString bin = Make(QStringLiteral("build/bin"));
  Make(QStringLiteral("build/bin/Samples2"));
  EXPECT_EQ(ResolveProgramFolder(bin), bin);
  // A trailing separator never reaches the paths formed from the folder.
  EXPECT_EQ(ResolveProgramFolder(bin + QLatin1Char('/')), bin);
}

TEST_F(ProgramFolderTest, InstalledTreeUsesTheDataFolder) {
  // Any prefix: /usr, /usr/local, a package unpacked into a scratch folder.
  const QString bin = Make(QStringLiteral("usr/bin"));
  const QString data =
      Make(QStringLiteral("usr/bin/") + QStringLiteral(TQ_INSTALLED_PROGRAM_FOLDER));
  EXPECT_NE(data, bin);
  EXPECT_EQ(ResolveProgramFolder(bin), data);
}

}  // namespace
}  // namespace tq
