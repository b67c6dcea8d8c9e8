// Copyright 2026 Harrowfen. All rights reserved.
//
// Crash safety with real processes. A child process appends rows to a copy of a corpus
// table through the engine's table writer and reports the id of every row whose insert
// returned on a pipe; the parent kills it with SIGKILL at a random moment. After every
// kill the file must open, pass the structural check and hold every reported row (and at
// most one more: the insert under way). Trials continue on the same file, so each child
// also starts from whatever the previous one left.
//
// TQ_CRASH_TRIALS sets the trials per target (default 50); TQ_CRASH_SEED fixes the random
// kill moments (the seed in use is printed).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "check_file.h"
#include "jet/check.h"
#include "jet/database.h"
#include "readers.h"
#include "test_util.h"

#if __has_include("jet/table_writer.h")
#include "jet/table_writer.h"
#include "jet/transaction.h"
#define TQ_HAVE_TABLE_WRITER 1
#endif

namespace jet {
namespace {

namespace fs = std::filesystem;

// Rows a child appends at most; it is normally killed long before.
constexpr uint32_t kRowsPerChild = 50000;
// ... when it commits groups, which store rows many times faster: enough that the kill, not
// the end of its rows, ends the child however long opening the file took.
constexpr uint32_t kRowsPerGroupChild = 5000000;
// The longest a parent lets a child run before killing it.
constexpr int kMaxKillDelayMs = 80;
// Every how many trials the independent readers read the file too (they take a second).
constexpr int kReaderEvery = 5;
// A child's ack that it could not write: followed by its exit.
constexpr uint32_t kFailureAck = 0xFFFFFFFFu;

struct Target {
  const char* file;   // under the corpus folder
  const char* table;  // an Access-made table with a primary key (and a text index or a memo)
  const char* password = "";  // an encrypted file's
  int open_ms = 0;  // added to every kill delay: opening costs the password's key derivation
};

[[maybe_unused]] int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The text of row `id` for one column; the first long enough Text column carries "c<id>",
// which identifies the row when the parent reads the table back.
std::optional<std::string> CellFor(const ColumnDef& col, uint32_t id, bool identity) {
  const std::string n = std::to_string(id);
  if (col.autonumber()) return std::nullopt;
  switch (col.type()) {
    case ColumnType::kText: {
      std::string s = (identity ? "c" : "t") + n;
      size_t chars = col.length / 2;
      if (s.size() > chars) s.resize(chars);
      return s;
    }
    case ColumnType::kMemo: {
      // Every fourth value is long enough to need a chain of long-value rows.
      std::string s = (identity ? "c" : "m") + n;
      if (id % 4 == 0) s += " " + std::string(3000 + id % 5000, static_cast<char>('a' + id % 26));
      return s;
    }
    case ColumnType::kByte:
      return std::to_string(id % 200);
    case ColumnType::kInt:
      return std::to_string(id % 30000);
    case ColumnType::kLong:
    case ColumnType::kBigInt:
    case ColumnType::kNumeric:
      return n;
    case ColumnType::kMoney:
      return n + ".25";
    case ColumnType::kFloat:
    case ColumnType::kDouble:
      return n + ".5";
    case ColumnType::kDateTime:
      return "2024-01-02 03:04:05";
    case ColumnType::kBoolean:
      return id % 2 ? "Yes" : "No";
    case ColumnType::kGuid: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "{%08X-0000-4000-8000-%012X}", id, id * 7919u);
      return std::string(buf);
    }
    default:
      return std::nullopt;
  }
}

int IdentityColumn(const TableDef& t) {
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const ColumnDef& c = t.columns[i];
    if (c.type() == ColumnType::kText && c.length >= 16) return static_cast<int>(i);
  }
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].type() == ColumnType::kMemo) return static_cast<int>(i);
  }
  return -1;
}

[[maybe_unused]] std::vector<std::optional<std::string>> RowFor(const TableDef& t, uint32_t id) {
  const int identity = IdentityColumn(t);
  std::vector<std::optional<std::string>> row;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    row.push_back(CellFor(t.columns[i], id, static_cast<int>(i) == identity));
  }
  return row;
}

// The ids of the rows the table holds (rows without an id, such as Access's own, are
// counted in *others).
[[maybe_unused]] Status ReadIds(const std::string& path, const std::string& table,
                                const std::string& password, std::multiset<uint32_t>* ids,
                                size_t* others) {
  ids->clear();
  *others = 0;
  std::unique_ptr<Database> db;
  OpenOptions o;
  o.password = password;
  JET_RETURN_IF_ERROR(Database::Open(path, o, &db));
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(db->GetTable(table, &def));
  const int identity = IdentityColumn(*def);
  std::unique_ptr<RowCursor> rows;
  JET_RETURN_IF_ERROR(db->NewCursor(def, &rows));
  while (rows->Next()) {
    const Value& v = rows->value(static_cast<size_t>(identity));
    std::string_view s = v.is_null() ? std::string_view() : v.bytes();
    if (s.size() > 1 && s[0] == 'c') {
      ids->insert(
          static_cast<uint32_t>(std::strtoul(std::string(s.substr(1)).c_str(), nullptr, 10)));
    } else {
      ++*others;
    }
  }
  return rows->status();
}

#ifdef TQ_HAVE_TABLE_WRITER

void WriteAck(int fd, uint32_t id) {
  const char* p = reinterpret_cast<const char*>(&id);
  size_t left = sizeof id;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) ::_exit(4);
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// The child: appends rows first_id, first_id + 1, ... and acknowledges each one after its
// insert returned; with group > 0, in transactions of `group` rows, each row acknowledged
// once its transaction's commit returned. Never returns.
[[noreturn]] void RunChild(const std::string& path, const std::string& table,
                           const std::string& password, uint32_t first_id, int ack_fd,
                           uint32_t group) {
  auto fail = [&](const Status& s) {
    std::fprintf(stderr, "crash child: %s\n", s.ToString().c_str());
    WriteAck(ack_fd, kFailureAck);
    ::_exit(3);
  };
  OpenOptions o;
  o.read_only = false;
  o.password = password;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, o, &db);
  if (!s.ok()) fail(s);
  std::unique_ptr<TableWriter> writer;
  // A writer killed while it held the writers' lock leaves it to expire.
  for (int attempt = 0;; ++attempt) {
    s = TableWriter::Open(db.get(), table, &writer);
    if (s.ok() || s.code() != StatusCode::kLocked || attempt > 300) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!s.ok()) fail(s);
  if (group > 0) {
    for (uint32_t id = first_id; id < first_id + kRowsPerGroupChild; id += group) {
      s = BeginTransaction(db.get());
      for (uint32_t k = id; s.ok() && k < id + group; ++k) {
        s = writer->InsertText(RowFor(writer->table(), k));
      }
      if (s.ok()) s = CommitTransaction(db.get());
      if (!s.ok()) fail(s);
      // One write for the whole group (under the pipe's atomic size): a kill never splits it.
      std::vector<uint32_t> acks;
      for (uint32_t k = id; k < id + group; ++k) acks.push_back(k);
      if (::write(ack_fd, acks.data(), acks.size() * 4) != static_cast<ssize_t>(acks.size() * 4)) {
        ::_exit(4);
      }
    }
  }
  for (uint32_t id = first_id; group == 0 && id < first_id + kRowsPerChild; ++id) {
    s = writer->InsertText(RowFor(writer->table(), id));
    if (!s.ok()) fail(s);
    WriteAck(ack_fd, id);
  }
  writer.reset();
  db->Close();
  ::_exit(0);
}

struct TrialResult {
  std::vector<uint32_t> acked;
  bool killed = false;
  int exit_code = 0;
};

// Forks a child writing from first_id, kills it after delay_ms, collects its acks.
TrialResult RunTrial(const std::string& path, const std::string& table, const std::string& password,
                     uint32_t first_id, int delay_ms, uint32_t group = 0) {
  TrialResult r;
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return r;
  }
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(path, table, password, first_id, fds[1], group);
  }
  ::close(fds[1]);
  std::string bytes;
  char buf[4096];
  auto drain = [&](int timeout_ms) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) return false;
    bytes.append(buf, static_cast<size_t>(n));
    return true;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    if (!drain(static_cast<int>(left)) && std::chrono::steady_clock::now() < deadline) {
      // EOF before the deadline: the child ended on its own.
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid = -1;
        break;
      }
    }
  }
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.killed = WIFSIGNALED(status);
    if (!r.killed) r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Everything the child wrote before it died is in the pipe.
  while (true) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    uint32_t id;
    std::memcpy(&id, bytes.data() + at, 4);
    if (id == kFailureAck) {
      r.exit_code = r.exit_code ? r.exit_code : 3;
      break;
    }
    r.acked.push_back(id);
  }
  return r;
}

// The next writer: opens the table for writing (taking the writers' lock), which puts
// right whatever a killed writer left, and closes.
Status RunNextWriter(const std::string& path, const std::string& table,
                     const std::string& password) {
  OpenOptions o;
  o.read_only = false;
  o.password = password;
  std::unique_ptr<Database> db;
  JET_RETURN_IF_ERROR(Database::Open(path, o, &db));
  std::unique_ptr<TableWriter> writer;
  return TableWriter::Open(db.get(), table, &writer);
}

#endif  // TQ_HAVE_TABLE_WRITER

class CrashTest : public ::testing::TestWithParam<Target> {
 protected:
  // Runs the trials on one copy of the target (repeated: each child starts from what the
  // last killed one left) or on a fresh copy each time.
  void RunKillTrials(bool repeated) {
#ifndef TQ_HAVE_TABLE_WRITER
    (void)repeated;
    GTEST_SKIP() << "the engine's table writer (jet/table_writer.h) has not landed yet; the "
                    "child's write step is stubbed until it does";
#else
    const Target& target = GetParam();
    const int trials = EnvInt("TQ_CRASH_TRIALS", 50);
    const unsigned seed = static_cast<unsigned>(
        EnvInt("TQ_CRASH_SEED", static_cast<int>(std::random_device{}() & 0x7FFFFFFF)));
    std::printf("%s kill trials on %s / %s: %d, seed %u\n", repeated ? "repeated" : "single",
                target.file, target.table, trials, seed);
    std::mt19937 rng(seed);

    fs::path dir = fs::temp_directory_path() /
                   ("tq_crash_" + std::to_string(::getpid()) + "_" + std::to_string(seed));
    fs::create_directories(dir);
    const fs::path source = fs::path(test::CorpusDir()) / target.file;
    const std::string path = (dir / source.filename()).string();

    std::multiset<uint32_t> ids;
    size_t others = 0, original_rows = 0;
    std::set<uint32_t> acknowledged;
    uint32_t next_id = 1;
    int kills = 0, finished = 0, interrupted = 0, read_by_readers = 0;
    std::string why;
    const bool readers = tq::conformance::ReadersAvailable(&why);
    if (!readers) std::printf("mdbtools and mdb-reader checks skipped: %s\n", why.c_str());
    uint64_t rows_lost = 0, rows_acknowledged = 0;
    for (int trial = 0; trial < trials; ++trial) {
      if (trial == 0 || !repeated) {
        fs::copy_file(source, path, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(ReadIds(path, target.table, target.password, &ids, &others).ok());
        original_rows = others + ids.size();
        acknowledged.clear();
        next_id = 1;
      }
      // Mostly short lives, so kills land while files are opened, pages allocated and
      // indexes split alike; now and then one that dies at once.
      int delay = static_cast<int>(rng() % kMaxKillDelayMs);
      if (rng() % 10 == 0) delay = static_cast<int>(rng() % 3);
      TrialResult r =
          RunTrial(path, target.table, target.password, next_id, target.open_ms + delay);
      ASSERT_EQ(r.exit_code, 0) << "trial " << trial << ": the writer failed on its own (seed "
                                << seed << ")";
      kills += r.killed;
      finished += !r.killed;
      rows_acknowledged += r.acked.size();
      acknowledged.insert(r.acked.begin(), r.acked.end());

      ASSERT_TRUE(tq::test::CheckFileAfterCrash(path, target.password))
          << "trial " << trial << ", seed " << seed;
      int interrupted_now = 0;
      {
        CheckOptions o;
        o.allow_interrupted_insert = true;
        o.password = target.password;
        CheckReport report;
        if (CheckFile(path, o, &report).ok()) interrupted_now = report.interrupted_inserts;
        interrupted += interrupted_now;
      }
      if (readers && trial % kReaderEvery == 0) {
        // mdbtools, mdb-reader and our own dump read the killed writer's file alike. The
        // insert under way may leave the stored count one behind; nothing else may differ.
        tq::conformance::ReaderCheck check;
        check.password = target.password;
        check.jetdb = tq::conformance::BuiltJetdbPath();
        std::string report;
        auto verdict = tq::conformance::CheckWithReaders(path, check, &report);
        ASSERT_TRUE(verdict == tq::conformance::ReaderVerdict::kAgree ||
                    (verdict == tq::conformance::ReaderVerdict::kDisagree && interrupted_now > 0 &&
                     tq::conformance::OnlyRowCountsLag(report)))
            << "trial " << trial << ", seed " << seed << ": " << report;
        ++read_by_readers;
      }
      ASSERT_TRUE(ReadIds(path, target.table, target.password, &ids, &others).ok())
          << "trial " << trial;
      ASSERT_EQ(others, original_rows) << "trial " << trial << ": rows of the table were lost";
      for (uint32_t id : acknowledged) {
        if (!ids.count(id)) {
          ++rows_lost;
          ADD_FAILURE() << "trial " << trial << ": acknowledged row " << id << " is missing (seed "
                        << seed << ")";
        }
      }
      // At most the insert under way when the child died is there unacknowledged.
      std::set<uint32_t> unacknowledged;
      for (uint32_t id : ids) {
        EXPECT_EQ(ids.count(id), 1u) << "row " << id << " stored twice";
        if (!acknowledged.count(id)) unacknowledged.insert(id);
      }
      ASSERT_LE(unacknowledged.size(), 1u) << "trial " << trial;
      // A row stored but never acknowledged counts as acknowledged from now on: the next
      // child starts after it.
      acknowledged.insert(unacknowledged.begin(), unacknowledged.end());
      next_id = (acknowledged.empty() ? 0 : *acknowledged.rbegin()) + 1;
      if (HasFatalFailure() || rows_lost > 0) break;
    }
    std::printf(
        "%s: %d trials, %d kills, %d children finished, %d inserts caught under way, %d files "
        "read by mdbtools and mdb-reader, %llu rows acknowledged, %llu lost\n",
        target.file, trials, kills, finished, interrupted, read_by_readers,
        static_cast<unsigned long long>(rows_acknowledged),
        static_cast<unsigned long long>(rows_lost));
    EXPECT_GT(kills, trials / 2);
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
#endif
  }

  // Kill after kill on one copy while the child commits groups of rows. After each kill and
  // the next writer: every committed row is there, of the group under way all or nothing,
  // the full check passes (row counts included) and the readers read the file alike.
  void RunGroupKillTrials() {
#ifndef TQ_HAVE_TABLE_WRITER
    GTEST_SKIP() << "the engine's table writer has not landed yet";
#else
    const Target& target = GetParam();
    // 25 per target: 100 kills over the four targets, within the test's time limit.
    const int trials = EnvInt("TQ_CRASH_TRIALS", 25);
    const unsigned seed = static_cast<unsigned>(
        EnvInt("TQ_CRASH_SEED", static_cast<int>(std::random_device{}() & 0x7FFFFFFF)));
    std::printf("group-commit kill trials on %s / %s: %d, seed %u\n", target.file, target.table,
                trials, seed);
    std::mt19937 rng(seed);
    fs::path dir = fs::temp_directory_path() /
                   ("tq_crash_groups_" + std::to_string(::getpid()) + "_" + std::to_string(seed));
    fs::create_directories(dir);
    const fs::path source = fs::path(test::CorpusDir()) / target.file;
    const std::string path = (dir / source.filename()).string();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    std::multiset<uint32_t> ids;
    size_t others = 0;
    ASSERT_TRUE(ReadIds(path, target.table, target.password, &ids, &others).ok());
    const size_t original_rows = others + ids.size();
    std::string why;
    const bool readers = tq::conformance::ReadersAvailable(&why);
    if (!readers) std::printf("mdbtools and mdb-reader checks skipped: %s\n", why.c_str());
    std::set<uint32_t> committed;
    uint32_t next_id = 1;
    int kills = 0, whole_groups_unacknowledged = 0, read_by_readers = 0;
    for (int trial = 0; trial < trials; ++trial) {
      const uint32_t group = 1 + static_cast<uint32_t>(rng() % 300);
      const int delay = static_cast<int>(rng() % kMaxKillDelayMs);
      TrialResult r =
          RunTrial(path, target.table, target.password, next_id, target.open_ms + delay, group);
      ASSERT_EQ(r.exit_code, 0) << "trial " << trial << " (seed " << seed << ")";
      kills += r.killed;
      committed.insert(r.acked.begin(), r.acked.end());
      // Readers before the next writer see the last completed commit.
      ASSERT_TRUE(tq::test::CheckFileAfterCrash(path, target.password))
          << "trial " << trial << ", seed " << seed;
      ASSERT_TRUE(RunNextWriter(path, target.table, target.password).ok()) << "trial " << trial;
      ASSERT_TRUE(tq::test::CheckFile(path, target.password))
          << "trial " << trial << ", seed " << seed;
      if (readers && trial % kReaderEvery == 0) {
        tq::conformance::ReaderCheck check;
        check.password = target.password;
        check.jetdb = tq::conformance::BuiltJetdbPath();
        std::string report;
        ASSERT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
                  tq::conformance::ReaderVerdict::kAgree)
            << "trial " << trial << ", seed " << seed << ": " << report;
        ++read_by_readers;
      }
      ASSERT_TRUE(ReadIds(path, target.table, target.password, &ids, &others).ok());
      ASSERT_EQ(others, original_rows) << "trial " << trial;
      for (uint32_t id : committed) {
        ASSERT_EQ(ids.count(id), 1u) << "trial " << trial << ": committed row " << id
                                     << " is missing or doubled (seed " << seed << ")";
      }
      std::set<uint32_t> extra;
      for (uint32_t id : ids) {
        if (!committed.count(id)) extra.insert(id);
      }
      // The group under way is there whole (its commit ended before the kill reached the
      // acknowledgement) or not at all.
      const uint32_t first = r.acked.empty() ? next_id : r.acked.back() + 1;
      if (!extra.empty()) {
        ASSERT_EQ(extra.size(), group) << "trial " << trial << ": part of a group is stored";
        ASSERT_EQ(*extra.begin(), first) << "trial " << trial;
        ASSERT_EQ(*extra.rbegin(), first + group - 1) << "trial " << trial;
        ++whole_groups_unacknowledged;
        committed.insert(extra.begin(), extra.end());
      }
      next_id = (committed.empty() ? 0 : *committed.rbegin()) + 1;
    }
    std::printf(
        "%s: %d group-commit trials, %d kills, %d groups stored whole before their "
        "acknowledgement, %d files read by mdbtools and mdb-reader, %zu rows committed\n",
        target.file, trials, kills, whole_groups_unacknowledged, read_by_readers, committed.size());
    EXPECT_GT(kills, trials / 2);
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
#endif
  }
};

TEST_P(CrashTest, KilledGroupCommitsLeaveWholeGroups) {
  JET_REQUIRE_CORPUS();
  RunGroupKillTrials();
}

// One kill per copy: the file a single crash leaves.
TEST_P(CrashTest, KilledWriterLeavesAConsistentFileWithEveryAcknowledgedRow) {
  JET_REQUIRE_CORPUS();
  RunKillTrials(false);
}

// Kill after kill on one copy: each writer starts from what the last one left, so an insert
// left under way must not stay half done once the next writer has run.
TEST_P(CrashTest, RepeatedKillsOnOneFile) {
  JET_REQUIRE_CORPUS();
  RunKillTrials(true);
}

const Target kTargets[] = {
    {"jackcess/V2000/testV2000.mdb", "Table1"},          // text primary key, text index
    {"jackcess/V2007/testV2007.accdb", "Table1"},        // the same in an .accdb
    {"mdb-reader/data/V2016/longtext.accdb", "Table1"},  // primary key and a memo
    // Agile-encrypted: every page is one cipher unit, written whole
    {"mdb-reader/password/data/V2010_with-password.accdb", "Table1", "password", 600},
};

std::string TargetName(const ::testing::TestParamInfo<Target>& info) {
  const char* const names[] = {"Mdb", "Accdb", "AccdbMemo", "AccdbEncrypted"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Targets, CrashTest, ::testing::ValuesIn(kTargets), TargetName);

}  // namespace
}  // namespace jet
