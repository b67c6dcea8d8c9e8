// Copyright 2026 Harrowfen. All rights reserved.
//
// Transactions through the data-access component on new databases made by the real engine:
// commit, rollback, a failing statement inside a transaction, the refusals, closing with a
// transaction open, and two programs writing one database by turns.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <set>

#include "check_file.h"
#include "db/component.h"
#include "jet/create.h"

namespace ado {
namespace {

class ComponentTransactionTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("t.") + QString::fromLatin1(GetParam()));
    jet::NewDatabaseOptions options;
    ASSERT_TRUE(jet::FormatForPath(path_.toStdString(), &options.format).ok());
    ASSERT_TRUE(jet::CreateDatabase(path_.toStdString(), options).ok());
    auto c = Connect();
    c->Execute(QStringLiteral("CREATE TABLE T (K VARCHAR(20) PRIMARY KEY, N LONG)"));
    c->Close();
  }

  std::unique_ptr<Connection> Connect() {
    auto c = registry_.CreateConnection();
    c->setMode(kModeReadWrite);
    c->Open(BuildAccessConnectionString(path_, QString()));
    return c;
  }

  static void Insert(Connection& c, const QString& key, int n = 1) {
    c.Execute(QStringLiteral("INSERT INTO T VALUES ('%1', %2)").arg(key).arg(n));
  }

  // The keys of T as a connection of its own reads them.
  std::set<QString> Keys() {
    auto c = Connect();
    std::set<QString> keys;
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T"), *c);
    for (; !rs.AtEOF(); rs.MoveNext()) keys.insert(rs.Value(QStringLiteral("K")).toString());
    rs.Close();
    c->Close();
    return keys;
  }

  QTemporaryDir dir_;
  QString path_;
  ComponentRegistry registry_ = ComponentRegistry::WithStandardClasses();
};

TEST_P(ComponentTransactionTest, CommitRollbackAndAFailingStatementInside) {
  auto c = Connect();
  Insert(*c, QStringLiteral("outside"));
  // Outside a transaction a statement is in the file at once.
  EXPECT_EQ(Keys(), (std::set<QString>{QStringLiteral("outside")}));

  EXPECT_EQ(c->BeginTrans(), 1);
  Insert(*c, QStringLiteral("a"));
  // A duplicate key fails alone; the transaction goes on.
  EXPECT_THROW(Insert(*c, QStringLiteral("a")), AdoError);
  Insert(*c, QStringLiteral("b"));
  c->CommitTrans();
  EXPECT_EQ(Keys(), (std::set<QString>{QStringLiteral("outside"), QStringLiteral("a"),
                                       QStringLiteral("b")}));

  c->BeginTrans();
  Insert(*c, QStringLiteral("gone"));
  c->RollbackTrans();
  Insert(*c, QStringLiteral("after"));
  c->setSynchronousCommits(true);
  c->BeginTrans();
  Insert(*c, QStringLiteral("synced"));
  c->CommitTrans();
  c->Close();
  EXPECT_EQ(Keys(),
            (std::set<QString>{QStringLiteral("outside"), QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("after"), QStringLiteral("synced")}));
  EXPECT_TRUE(tq::test::CheckFile(path_.toStdString()));
}

TEST_P(ComponentTransactionTest, RefusalsAndClosingRollBack) {
  auto c = Connect();
  struct Refused {
    const char* what;
    std::function<void()> call;
    int number;
  };
  const Refused refusals[] = {
      {"commit without a transaction", [&] { c->CommitTrans(); }, 3034},
      {"rollback without a transaction", [&] { c->RollbackTrans(); }, 3034},
      {"nested begin",
       [&] {
         c->BeginTrans();
         c->BeginTrans();
       },
       3003},
  };
  for (const Refused& r : refusals) {
    SCOPED_TRACE(r.what);
    try {
      r.call();
      ADD_FAILURE() << "not refused";
    } catch (const AdoError& e) {
      EXPECT_EQ(e.number(), r.number) << e.description().toStdString();
      EXPECT_FALSE(e.description().isEmpty());
    }
  }
  // The refused nested begin left the first transaction open: closing rolls it back.
  Insert(*c, QStringLiteral("open"));
  c->Close();
  EXPECT_TRUE(Keys().empty());
  EXPECT_TRUE(tq::test::CheckFile(path_.toStdString()));
}

// Two processes, each committing groups of rows to one table, in turns the writers' lock
// decides: no row is lost and the file holds.
TEST_P(ComponentTransactionTest, TwoProgramsWritingByTurns) {
  constexpr int kGroups = 12, kRows = 40;
  auto write = [&](const QString& tag) {
    auto c = Connect();
    for (int g = 0; g < kGroups; ++g) {
      c->BeginTrans();
      for (int i = 0; i < kRows; ++i) Insert(*c, tag + QString::number(g * kRows + i), i);
      c->CommitTrans();
      ::usleep(3000);  // longer than the lock is kept idle: the other gets its turn
    }
    c->Close();
  };
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      write(QStringLiteral("child"));
    } catch (const AdoError& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      ::_exit(1);
    }
    ::_exit(0);
  }
  write(QStringLiteral("parent"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::set<QString> keys = Keys();
  EXPECT_EQ(keys.size(), size_t{2 * kGroups * kRows});
  EXPECT_TRUE(tq::test::CheckFile(path_.toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Formats, ComponentTransactionTest, ::testing::Values("mdb", "accdb"));

}  // namespace
}  // namespace ado
