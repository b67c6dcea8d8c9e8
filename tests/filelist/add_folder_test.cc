// Copyright 2026 Harrowfen. All rights reserved.
//
// Module AddFolder: the path tests, the wildcard matcher, and the folder scan on real trees.

#include "filelist/add_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "scripted_ui_host.h"
#include "filelist/file_list.h"
#include "temp_tree.h"

namespace tq {
namespace {

using add_folder::CollapseSeparators;
using testing::TempTree;

// Each case gives the input, the separator, the leading-pair flag and the expected result. In the
// middle of a path two separators become one, while three or four become two. With the flag set, a
// leading run of four becomes two and a single leading separator is doubled, so "\x" turns into
// "\\x". Without the flag, a leading pair collapses like any other pair.
TEST(AddFolderPaths, CollapseSeparators) {
  struct Case {
    const char* in;
    char sep;
    bool keep_leading_pair;
    const char* out;
  } cases[] = {
      {"C:\\\\name.txt", '\\', true, "C:\\name.txt"},              // file chosen in a drive root
      {"a\\\\\\b", '\\', true, "a\\\\b"},                          // three become two
      {"a\\\\\\\\b", '\\', true, "a\\\\b"},                        // four become two
      {"\\\\\\\\server\\share", '\\', true, "\\\\server\\share"},  // network path: two
      {"\\x\\y", '\\', true, "\\\\x\\y"},                          // single leading gets a second
      {"\\", '\\', true, "\\\\"},
      {"//home//me/a.txt", '/', false, "/home/me/a.txt"},  // root folder chosen here
      {"/a/b.txt", '/', false, "/a/b.txt"},
      {"", '/', false, ""},
  };
  // SCOPED_TRACE puts the input string into any failure report, so a failing row of the table can
  // be identified.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CollapseSeparators(QString::fromLatin1(c.in), QChar::fromLatin1(c.sep),
                                 c.keep_leading_pair),
              QString::fromLatin1(c.out));
  }
  // CollapseBackslashes is fed '/' separators here and collapses them, the leading pair included,
  // as the '/' cases above do.
  EXPECT_EQ(add_folder::CollapseBackslashes(QStringLiteral("//srv//x.txt")),
            QStringLiteral("/srv/x.txt"));
}

// The cases show that printable characters of Windows-1252 pass, including accented letters,
// spaces and digits. '?', control characters such as tab and DEL, the euro sign and anything
// outside the code page count as bad. The empty name is not bad.
TEST(AddFolderPaths, HasBadNameCharacters) {
  struct Case {
    QString name;
    bool bad;
  } cases[] = {
      {QStringLiteral("Reports 2021"), false},
      {QStringLiteral("Donn\u00e9es"), false},  // in Windows-1252
      {QStringLiteral("why?"), true},
      {QStringLiteral("tab\there"), true},
      {QStringLiteral("del\u007f"), true},
      {QStringLiteral("\u20ac uro"), true},  // the euro sign is code 128
      {QStringLiteral("\u0151"), true},      // outside the code page
      {QStringLiteral("\u6587\u4ef6"), true},
      {QString(), false},
  };
  // The trace prints the name as UTF-8, so non-Latin cases stay readable in a failure report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(add_folder::HasBadNameCharacters(c.name), c.bad);
  }
}

// The table shows that matching ignores case on both sides and that '?' takes exactly one
// character. '*' may match nothing, so ".txt" matches "*.txt". The pattern must cover the whole
// name, so "a.txt.bak" fails. "*.*" also matches a name with no dot at all, such as README.
TEST(AddFolderPaths, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},    {"*.*", "a.txt", true},       {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},   {"*.TXT", "notes.txt", true}, {"*.txt", "a.txt.bak", false},
      {"*.txt", "a.txtx", false}, {"*.t?t", "a.tyt", true},     {"*.t?t", "a.tt", false},
      {"*..txt", "a.txt", false}, {"*..txt", "a..txt", true},   {"*.txt", ".txt", true},
      {"*.c*v", "x.CsV", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(
        add_folder::WildcardMatch(QString::fromLatin1(c.pattern), QString::fromLatin1(c.name)),
        c.match);
  }
}

// CanOpenFile holds only for an existing plain file: a folder, a missing path and a pipe are all
// refused. IsFolder takes a trailing '/', and an empty path is never a folder.
TEST(AddFolderPaths, FileAndFolderTests) {
  TempTree tree;
  ASSERT_TRUE(tree.ok());
  const QString file = tree.File(QStringLiteral("f.txt"));
  const QString folder = tree.Folder(QStringLiteral("sub"));
  EXPECT_TRUE(add_folder::CanOpenFile(file));
  EXPECT_FALSE(add_folder::CanOpenFile(folder));
  EXPECT_FALSE(add_folder::CanOpenFile(tree.Path(QStringLiteral("missing.txt"))));
  EXPECT_TRUE(add_folder::IsFolder(folder));
  EXPECT_TRUE(add_folder::IsFolder(folder + u'/'));
  EXPECT_FALSE(add_folder::IsFolder(file));
  EXPECT_FALSE(add_folder::IsFolder(QString()));
  // A named pipe is no file to import, and testing it must not block.
  const QString fifo = tree.Path(QStringLiteral("pipe.txt"));
  // The pipe is given a .txt name, so only its type, and not its extension, can make CanOpenFile
  // refuse it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_FALSE(add_folder::CanOpenFile(fifo));
}

// Scan builds a new FileList on each call, so the cases in a loop do not pile up. messages_ lives
// as long as the test, so a check at the end covers every scan made before it.
class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree_.ok()); }

  QStringList Scan(const QString& pattern) {
    FileList list;
    CountingYieldHost yielder;
    // The scan is timed by a clock over a counting yielder. Other tests below pass nullptr as the
    // clock.
    YieldClock clock(&yielder);
    add_folder::ScanFolderInto(tree_.root(), pattern, &list, {&clock, &messages_});
    return list.Paths();
  }

  TempTree tree_;
  ScriptedMessageHost messages_;
};

TEST_F(ScanTest, FoldersComeLevelByLevel) {
  tree_.File(QStringLiteral("top.txt"));
  tree_.File(QStringLiteral("b/b1.txt"));
  tree_.File(QStringLiteral("a/a1.txt"));
  tree_.File(QStringLiteral("a/deep/d1.txt"));
  tree_.File(QStringLiteral("b/under/u1.txt"));
  tree_.Folder(QStringLiteral("a/empty"));

  // The list starts with the root, ending in '/', and GetSubDirectories2016 appends to that same
  // list in place. All first-level folders come first, then their children, so a/deep/ follows b/.
  // An empty folder is still listed.
  QStringList work{tree_.root() + u'/'};
  add_folder::GetSubDirectories2016(work, true, {});
  EXPECT_EQ(work, tree_.Paths({"", "a/", "b/", "a/deep/", "a/empty/", "b/under/"}));

  QStringList one_level{tree_.root() + u'/'};
  // With false, the list stops after the first level below the root.
  add_folder::GetSubDirectories2016(one_level, false, {});
  EXPECT_EQ(one_level, tree_.Paths({"", "a/", "b/"}));

  // Files come in the folder order built above: the root's own files, then a/, b/, a/deep/ and
  // b/under/.
  EXPECT_EQ(Scan(QStringLiteral("*.txt")),
            tree_.Paths({"top.txt", "a/a1.txt", "b/b1.txt", "a/deep/d1.txt", "b/under/u1.txt"}));
  EXPECT_TRUE(messages_.shown.isEmpty());
}

// Across every pattern, "~lock.txt" and ".hidden.txt" never appear, and case never matters.
// "noext" matches "*.*" but not "*.txt". The file inside the hidden folder comes after the root's
// files.
TEST_F(ScanTest, PatternTildeAndHiddenFilters) {
  tree_.File(QStringLiteral("x.txt"));
  tree_.File(QStringLiteral("y.TXT"));
  tree_.File(QStringLiteral("z.csv"));
  tree_.File(QStringLiteral("noext"));
  tree_.File(QStringLiteral("~lock.txt"));
  tree_.File(QStringLiteral(".hidden.txt"));
  // Hidden folders are entered; only hidden files are left out.
  tree_.File(QStringLiteral(".cfg/in_hidden.txt"));
  const QStringList txt{"x.txt", "y.TXT", ".cfg/in_hidden.txt"};
  struct Case {
    const char* pattern;
    QStringList expected;
  } cases[] = {
      {"*.*", {"noext", "x.txt", "y.TXT", "z.csv", ".cfg/in_hidden.txt"}},
      {"*.txt", txt},
      {"*.TXT", txt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Scan(QString::fromLatin1(c.pattern)), tree_.Paths(c.expected));
  }
}

// The links "loop" and "self" point back at the root and at a/. If they were followed, the scan
// would visit the same folders again without end. A link to a file is listed like a file.
TEST_F(ScanTest, LinksToFoldersAreNotFollowed) {
  tree_.File(QStringLiteral("a/a1.txt"));
  tree_.File(QStringLiteral("elsewhere/e1.txt"));
  ASSERT_TRUE(tree_.Link(QStringLiteral("a/loop"), tree_.root()));
  ASSERT_TRUE(tree_.Link(QStringLiteral("a/self"), tree_.Path(QStringLiteral("a"))));
  ASSERT_TRUE(tree_.Link(QStringLiteral("a/link.txt"), tree_.Path(QStringLiteral("a/a1.txt"))));
  EXPECT_EQ(Scan(QStringLiteral("*.*")),
            tree_.Paths({"a/a1.txt", "a/link.txt", "elsewhere/e1.txt"}));
}

// A folder whose name fails HasBadNameCharacters is dropped together with its whole subtree, which
// is why deeper/4.txt is gone as well. A name like café, inside the code page, is scanned.
TEST_F(ScanTest, FoldersWithBadNamesAreLeftOutWithEverythingBelow) {
  tree_.File(QStringLiteral("ok/1.txt"));
  tree_.File(QStringLiteral("what?/2.txt"));
  tree_.File(QStringLiteral("\u0151z/3.txt"));
  tree_.File(QStringLiteral("\u0151z/deeper/4.txt"));
  tree_.File(QStringLiteral("caf\u00e9/5.txt"));
  EXPECT_EQ(Scan(QStringLiteral("*.txt")), tree_.Paths({"caf\u00e9/5.txt", "ok/1.txt"}));
}

// Takes the rights to read any folder regardless of its mode (root's) out of this thread's
// effective set while it lives, so that folder modes apply to an administrator as well.
class WithoutOverrideRights {
 public:
  // capget fills saved_ with this thread's sets; if it fails, dropped_ stays false and the
  // destructor does nothing. Each data struct holds 32 bits, so cap / 32 picks the struct and cap
  // % 32 the bit: CAP_DAC_OVERRIDE (1) and CAP_DAC_READ_SEARCH (2) are both bits of reduced[0].
  // Only the effective set is cleared and the permitted set is left as it is, which is what lets
  // the destructor raise them again with capset.
  WithoutOverrideRights() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      reduced[cap / 32].effective &= ~(1u << (cap % 32));
    }
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutOverrideRights() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutOverrideRights(const WithoutOverrideRights&) = delete;
  WithoutOverrideRights& operator=(const WithoutOverrideRights&) = delete;

 private:
  // Version 3 of the interface uses two data structs, hence the arrays of two. Pid 0 means the
  // calling thread.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool dropped_ = false;
};

TEST_F(ScanTest, UnreadableFoldersAreSkippedSilently) {
  tree_.File(QStringLiteral("open/1.txt"));
  tree_.File(QStringLiteral("shut/2.txt"));
  tree_.File(QStringLiteral("shut/inner/3.txt"));
  const QString shut_path = tree_.Path(QStringLiteral("shut"));
  const QByteArray shut = QFile::encodeName(shut_path);
  // Mode 0 takes every right from the owner too. Only a holder of the override rights could still
  // list the folder.
  ASSERT_EQ(::chmod(shut.constData(), 0), 0);
  QStringList found, found_in_shut;
  bool readable = false;
  {
    const WithoutOverrideRights as_a_user;
    // With the effective rights: plain access() would judge root by its permitted set.
    readable = ::faccessat(AT_FDCWD, shut.constData(), R_OK | X_OK, AT_EACCESS) == 0;
    // The scans run inside the scope, while the rights are set aside, and only when the folder
    // really is shut to this thread.
    if (!readable) {
      found = Scan(QStringLiteral("*.txt"));
      // The chosen folder itself unreadable: nothing, and no message either.
      FileList list;
      // The chosen folder itself is shut, and no clock is passed.
      add_folder::ScanFolderInto(shut_path, QStringLiteral("*.*"), &list, {nullptr, &messages_});
      found_in_shut = list.Paths();
    }
  }
  ::chmod(shut.constData(), 0700);
  // Only where folder modes cannot be made to apply: a file system that ignores them, or
  // rights that could not be set aside.
  if (readable) GTEST_SKIP() << "a folder with no rights could still be read here";
  // Neither shut/ nor shut/inner/ contributes a file, and skipping them showed no message.
  EXPECT_EQ(found, tree_.Paths({"open/1.txt"}));
  EXPECT_TRUE(found_in_shut.isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(ScanTest, MissingFolderGivesNothing) {
  FileList list;
  // The return value counts the files added, and it is checked together with the list.
  const int n = add_folder::ScanFolderInto(tree_.Path(QStringLiteral("gone")),
                                           QStringLiteral("*.*"), &list, {nullptr, &messages_});
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(messages_.shown.isEmpty());
}

}  // namespace
}  // namespace tq
