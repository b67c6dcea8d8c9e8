// Copyright 2026 Harrowfen. All rights reserved.
//
// Sharing: copies of this program appending to one table at the same time lose no row,
// and a database whose Access lock file is in use is refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>

#include "../support/check_file.h"
#include "jet/table_writer.h"
#include "write/access_lock.h"
#include "write_test_util.h"

namespace jet {
namespace {

using test::OpenForWriting;
using test::ScratchDir;

// The machine's Env with a clock that moves only when told to.
class ManualClockEnv : public EnvWrapper {
 public:
  ManualClockEnv() : EnvWrapper(Env::Default()) {}
  uint64_t NowMicros() override { return now_.load(); }
  void Advance(uint64_t micros) { now_ += micros; }

 private:
  std::atomic<uint64_t> now_{1};
};

// In a child process: appends `rows` rows tagged `tag` to Table1 (A is its primary
// key). Exit status 0 when every insert returned OK.
[[noreturn]] void AppendInChild(const std::string& path, const std::string& tag, int rows) {
  ManualClockEnv env;
  OpenOptions o;
  o.read_only = false;
  o.env = &env;
  std::unique_ptr<Database> db;
  if (!Database::Open(path, o, &db).ok()) _exit(2);
  std::unique_ptr<TableWriter> w;
  if (!TableWriter::Open(db.get(), "Table1", &w).ok()) _exit(3);
  for (int i = 0; i < rows; ++i) {
    std::vector<std::optional<std::string>> v(9);
    v[0] = tag + "-" + std::to_string(i);
    v[1] = tag;
    v[4] = std::to_string(i);
    if (!w->InsertText(v).ok()) _exit(4);
    // Now and then the clock passes the end of the lease, so the next insert lets the
    // lock go and the two writers take turns.
    if (i % 97 == 0) env.Advance(8000);
  }
  w.reset();
  db.reset();
  _exit(0);
}

TEST(SharingTest, TwoCopiesAppendingLoseNoRow) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  std::string path = dir.CopyOf("jackcess/V2000/testV2000.mdb");
  const int kRows = 1500;
  pid_t kids[2];
  const char* tags[2] = {"left", "right"};
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) AppendInChild(path, tags[k], kRows);
  }
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFEXITED(status)) << "a writer died";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer failed";
  }
  auto db = test::OpenForReading(path);
  ASSERT_TRUE(db);
  std::shared_ptr<const TableDef> def;
  ASSERT_OK(db->GetTable("Table1", &def));
  std::unique_ptr<RowCursor> rows;
  ASSERT_OK(db->NewCursor(def, &rows));
  std::set<std::string> seen;
  int turns = 0;
  std::string last_tag;
  while (rows->Next()) {
    seen.insert(std::string(rows->value(0).bytes()));
    std::string tag(rows->value(1).bytes());
    if (tag != last_tag) ++turns;
    last_tag = tag;
  }
  ASSERT_OK(rows->status());
  EXPECT_GT(turns, 3) << "the writers did not interleave";
  for (const char* tag : tags) {
    for (int i = 0; i < kRows; ++i) {
      EXPECT_EQ(seen.count(std::string(tag) + "-" + std::to_string(i)), 1u) << tag << " " << i;
    }
  }
  EXPECT_EQ(def->row_count, seen.size());
  EXPECT_TRUE(tq::test::CheckFile(path));
}

// Takes a byte-range lock on the lock file as Access (through a share) would.
int HoldRangeLock(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0x10000001;
  fl.l_len = 1;
  EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
  return fd;
}

TEST(SharingTest, AccessLockFileInUseIsRefused) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  for (const char* file :
       {"jackcess/V2000/queryTestV2000.mdb", "jackcess/V2010/queryTestV2010.accdb"}) {
    std::string path = dir.CopyOf(file);
    std::string lock = write::AccessLockFilePath(path);
    const bool ace = path.find(".accdb") != std::string::npos;
    EXPECT_EQ(lock, path.substr(0, path.rfind('.')) + (ace ? ".laccdb" : ".ldb"));
    std::ofstream(lock) << std::string(64, 'x');  // a left-over lock file: no one holds it
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> w;
    ASSERT_OK(TableWriter::Open(db.get(), "Table1", &w));
    w.reset();
    db.reset();

    // Locked by a byte-range lock.
    int fd = HoldRangeLock(lock);
    db = OpenForWriting(path);
    Status s = TableWriter::Open(db.get(), "Table1", &w);
    EXPECT_EQ(s.code(), StatusCode::kLocked) << s.ToString();
    EXPECT_EQ(s.number(), 3045);
    EXPECT_NE(s.message().find(lock), std::string::npos) << s.message();
    ::close(fd);
    db.reset();

    // Held open by another process.
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      int held = ::open(lock.c_str(), O_RDONLY);
      (void)held;
      pause();
      _exit(0);
    }
    usleep(200000);
    db = OpenForWriting(path);
    s = TableWriter::Open(db.get(), "Table1", &w);
    EXPECT_EQ(s.code(), StatusCode::kLocked) << s.ToString();
    kill(kid, SIGKILL);
    waitpid(kid, nullptr, 0);
    EXPECT_OK(TableWriter::Open(db.get(), "Table1", &w));
    w.reset();
    db.reset();
  }
}

}  // namespace
}  // namespace jet
