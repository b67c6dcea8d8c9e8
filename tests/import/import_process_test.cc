// Copyright 2026 Harrowfen. All rights reserved.
//
// The command-line import as a real child process.
//
// Secrets: a password handed over on standard input appears in nothing the program prints,
// whether it is right or wrong.
//
// Crash safety: the child imports several generated files into a new database with
// --progress-every-row and is killed with SIGKILL at a random moment. A progress line is
// printed after each insert has returned, so the rows it names are what the run
// acknowledged. After every kill the file must open, pass the structural check (the one
// insert under way let pass) and read alike in mdbtools, mdb-reader and jetdb; every file's
// table must hold its acknowledged rows (one more in the table being filled, for the insert
// under way) and nothing but the leading lines of the file, each once; and the file must
// take a further import into the table the killed run was filling.
//
// TQ_IMPORT_CRASH_TRIALS sets the number of kills (default 10); TQ_IMPORT_CRASH_SEED fixes
// the kill moments (the seed in use is printed). After the next writer's import the file
// must pass the full structural check: that writer finishes the insert left under way and
// gives back any page the killed one took but never listed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check_file.h"
#include "gtest/gtest.h"
#include "jet/create.h"
#include "jet/database.h"
#include "readers.h"

namespace tq {
namespace {

struct ChildResult {
  std::string output;  // standard output and standard error together
  bool killed = false;
  int exit_code = -1;
  double seconds = 0;
};

// Runs the import program with `arguments`, feeding `input` on standard input. With
// kill_after_ms >= 0 the child is killed with SIGKILL after that long (unless it ended).
ChildResult RunImportProgram(const std::vector<std::string>& arguments, const std::string& input,
                             int kill_after_ms = -1) {
  ChildResult r;
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return r;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return r;
  }
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    std::string program = TQ_IMPORT_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (!input.empty()) {
    const ssize_t written = ::write(in[1], input.data(), input.size());
    EXPECT_EQ(written, static_cast<ssize_t>(input.size()));
  }
  ::close(in[1]);

  auto elapsed_ms = [&start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  char buffer[4096];
  bool open = true;
  while (open) {
    int timeout = -1;
    if (kill_after_ms >= 0) {
      const long long left = kill_after_ms - elapsed_ms();
      if (left <= 0) break;
      timeout = static_cast<int>(left);
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the kill moment is due
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0)
      open = false;
    else
      r.output.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  if (open) {
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      r.killed = true;
    }
  }
  ::waitpid(pid, &status, 0);
  if (r.killed) r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  // What the child printed before it died is still in the pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    r.output.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  r.seconds = static_cast<double>(elapsed_ms()) / 1000.0;
  return r;
}

std::string NewDatabase(const QString& path, const std::string& password = "") {
  jet::NewDatabaseOptions options;
  EXPECT_TRUE(jet::FormatForPath(path.toStdString(), &options.format).ok());
  options.password = password;
  const jet::Status s = jet::CreateDatabase(path.toStdString(), options);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return path.toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// ---- Secrets ----

TEST(ImportProgramSecrets, APasswordOnStandardInputIsPrintedNowhere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string password = "Pfeffer-Minze 7;'Q";  // at most 20 characters for an .mdb
  const std::string wrong = "Salz-und-Essig 9";
  const QString text = dir.filePath("people.txt");
  WriteFile(text, "Name, City\nAnn, Oslo\nBo, Rome\n");
  for (const char* extension : {"mdb", "accdb"}) {
    SCOPED_TRACE(extension);
    const std::string db =
        NewDatabase(dir.filePath(QStringLiteral("locked.") + QLatin1String(extension)), password);
    const ChildResult ok =
        RunImportProgram({"--db", db, "--password", "-", text.toStdString()}, password + "\n");
    EXPECT_EQ(ok.exit_code, 0) << ok.output;
    EXPECT_NE(ok.output.find("Done."), std::string::npos) << ok.output;
    EXPECT_EQ(ok.output.find(password), std::string::npos) << ok.output;
    EXPECT_TRUE(test::CheckFile(db, password));

    const ChildResult refused =
        RunImportProgram({"--db", db, "--password", "-", text.toStdString()}, wrong + "\n");
    EXPECT_NE(refused.exit_code, 0) << refused.output;
    EXPECT_NE(refused.output.find("password"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find(wrong), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find(password), std::string::npos) << refused.output;
  }
}

// ---- Rows that fail ----

// A row the database refuses (here a field longer than a text column holds; a full database
// is refused alike) is reported, the run goes on with the rest, and the program says that
// not everything was stored: exit status 3, never 0.
TEST(ImportProgramFailures, ARefusedRowMakesTheRunFail) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString text = dir.filePath("rows.txt");
  WriteFile(text, "Name, City\nAnn, Oslo\n" + QByteArray(300, 'x') + ", Rome\nBo, Lima\n");
  const std::string db = NewDatabase(dir.filePath("refused.mdb"));
  const ChildResult r =
      RunImportProgram({"--db", db, "--ignore-first-line", text.toStdString()}, "");
  EXPECT_EQ(r.exit_code, 3) << r.output;
  EXPECT_NE(r.output.find("imported 2 rows"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("1 rows could not be stored"), std::string::npos) << r.output;
  EXPECT_TRUE(test::CheckFile(db));
}

// ---- Crash safety ----

constexpr int kFiles = 4;
constexpr int kRowsPerFile = 20000;

// Line i (from 1) of file f: its first field identifies it.
QByteArray ImportFile(int f) {
  QByteArray text = "Id, Name, Note\n";
  for (int i = 1; i <= kRowsPerFile; ++i) {
    text += "f" + QByteArray::number(f) + "r" + QByteArray::number(i) + ", name " +
            QByteArray::number(i * 7919 % 10007) + ", a note that makes the row longer " +
            QByteArray(i % 40, 'n') + "\n";
  }
  return text;
}

// The rows each file's table holds, by line number; false when the table is absent.
bool StoredLines(jet::Database* db, int f, std::vector<int>* lines, std::string* fault) {
  lines->clear();
  std::shared_ptr<const jet::TableDef> def;
  if (!db->GetTable("NewTable" + std::to_string(f), &def).ok()) return false;
  std::unique_ptr<jet::RowCursor> cursor;
  jet::Status s = db->NewCursor(def, &cursor);
  if (!s.ok()) {
    *fault = s.ToString();
    return true;
  }
  const std::string prefix = "f" + std::to_string(f) + "r";
  while (cursor->Next()) {
    const jet::Value& id = cursor->value(0);
    const std::string text(id.is_null() ? std::string_view() : id.bytes());
    if (text.rfind(prefix, 0) != 0) {
      *fault = "a row of NewTable" + std::to_string(f) + " holds " + text;
      continue;
    }
    lines->push_back(std::atoi(text.c_str() + prefix.size()));
  }
  if (!cursor->status().ok()) *fault = cursor->status().ToString();
  return true;
}

TEST(ImportProgramCrash, KilledRunsKeepEveryAcknowledgedRow) {
  const char* env_trials = std::getenv("TQ_IMPORT_CRASH_TRIALS");
  const int trials = env_trials && *env_trials ? std::atoi(env_trials) : 10;
  const char* env_seed = std::getenv("TQ_IMPORT_CRASH_SEED");
  const unsigned seed = env_seed && *env_seed
                            ? static_cast<unsigned>(std::strtoul(env_seed, nullptr, 10))
                            : std::random_device{}();
  std::mt19937 random(seed);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<std::string> texts;
  for (int f = 1; f <= kFiles; ++f) {
    const QString path = dir.filePath(QStringLiteral("part%1.txt").arg(f));
    WriteFile(path, ImportFile(f));
    texts.push_back(path.toStdString());
  }
  const QString extra = dir.filePath("extra.txt");
  WriteFile(extra, "K, V\nafter, crash\n");
  const QString extra_row = dir.filePath("extra_row.txt");
  WriteFile(extra_row, "after, the, crash\n");

  // One whole run per format sets the span the kill moments are drawn from.
  double whole = 0;
  for (const char* extension : {"mdb", "accdb"}) {
    const QString path = dir.filePath(QStringLiteral("whole.") + QLatin1String(extension));
    std::vector<std::string> args = {"--db", NewDatabase(path), "--progress-every-row"};
    args.insert(args.end(), texts.begin(), texts.end());
    const ChildResult r = RunImportProgram(args, "");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_NE(r.output.find("imported " + std::to_string(kFiles * kRowsPerFile) + " rows"),
              std::string::npos)
        << r.output;
    whole = std::max(whole, r.seconds);
  }
  const int span_ms = static_cast<int>(whole * 1000) + 5;
  std::printf("import kill trials: %d, seed %u, whole run %.2f s\n", trials, seed, whole);

  const QRegularExpression progress(
      QStringLiteral("^progress: file (\\d+) of \\d+, (\\d+) rows stored$"));
  int kills = 0, finished = 0, faults = 0, other_ends = 0, unrepaired = 0, read_by_readers = 0;
  std::string why;
  const bool readers = tq::conformance::ReadersAvailable(&why);
  if (!readers) std::printf("mdbtools and mdb-reader checks skipped: %s\n", why.c_str());
  long long acknowledged = 0, stored = 0, lost = 0;
  std::uniform_int_distribution<int> moment(0, span_ms);
  for (int t = 0; t < trials; ++t) {
    const char* extension = t % 2 ? "accdb" : "mdb";
    const QString path = dir.filePath(QStringLiteral("t%1.").arg(t) + QLatin1String(extension));
    const std::string db = NewDatabase(path);
    std::vector<std::string> args = {"--db", db, "--progress-every-row"};
    args.insert(args.end(), texts.begin(), texts.end());
    const int delay = moment(random);
    const ChildResult r = RunImportProgram(args, "", delay);
    SCOPED_TRACE("trial " + std::to_string(t) + " (" + extension + ", killed after " +
                 std::to_string(delay) + " ms)");
    kills += r.killed;
    if (!r.killed) {
      if (r.exit_code == 0)
        ++finished;
      else
        ++other_ends;
      EXPECT_EQ(r.exit_code, 0) << r.output;
    }

    // What the run acknowledged, file by file.
    std::map<int, long long> acked;
    for (const QString& line : QString::fromStdString(r.output).split(u'\n')) {
      const QRegularExpressionMatch m = progress.match(line);
      if (m.hasMatch()) {
        long long& a = acked[m.captured(1).toInt()];
        a = std::max(a, m.captured(2).toLongLong());
      } else if (!line.isEmpty() && !line.startsWith("imported ") && line != "Done.") {
        ADD_FAILURE() << "unexpected output: " << line.toStdString();
      }
    }

    bool sound = true;
    int last_table = 0;
    int under_way = 0;  // tables holding one row more than acknowledged
    const ::testing::AssertionResult checked = test::CheckFileAfterCrash(db);
    EXPECT_TRUE(checked);
    sound = sound && checked;
    if (readers) {
      // mdbtools, mdb-reader and our own dump read the killed run's file alike; an insert
      // under way may leave a table's stored count one behind its rows.
      tq::conformance::ReaderCheck check;
      check.jetdb = tq::conformance::BuiltJetdbPath();
      std::string report;
      const auto verdict = tq::conformance::CheckWithReaders(db, check, &report);
      const bool agree = verdict == tq::conformance::ReaderVerdict::kAgree ||
                         (verdict == tq::conformance::ReaderVerdict::kDisagree &&
                          tq::conformance::OnlyRowCountsLag(report));
      EXPECT_TRUE(agree) << report;
      sound = sound && agree;
      ++read_by_readers;
    }
    std::unique_ptr<jet::Database> database;
    jet::OpenOptions read;
    read.read_only = true;
    const jet::Status opened = jet::Database::Open(db, read, &database);
    EXPECT_TRUE(opened.ok()) << opened.ToString();
    if (opened.ok()) {
      for (int f = 1; f <= kFiles; ++f) {
        std::vector<int> lines;
        std::string fault;
        const bool present = StoredLines(database.get(), f, &lines, &fault);
        if (present) last_table = f;
        EXPECT_TRUE(fault.empty()) << fault;
        sound = sound && fault.empty();
        const long long a = acked.count(f) ? acked[f] : 0;
        acknowledged += a;
        stored += static_cast<long long>(lines.size());
        if (a > 0) {
          EXPECT_TRUE(present) << "NewTable" << f << " is gone";
        }
        if (static_cast<long long>(lines.size()) < a) {
          lost += a - static_cast<long long>(lines.size());
          ADD_FAILURE() << "NewTable" << f << ": " << lines.size() << " rows stored, " << a
                        << " acknowledged";
          sound = false;
        }
        // Every row is acknowledged as its statement returns: at most the one under way is
        // stored beyond them, in one table at most.
        const long long beyond = static_cast<long long>(lines.size()) - a;
        if (beyond > 0) ++under_way;
        if (beyond > 1 || under_way > 1) {
          ADD_FAILURE() << "NewTable" << f << ": " << lines.size() << " rows stored, only " << a
                        << " acknowledged";
          sound = false;
        }
        // Only the leading lines of the file, each once.
        std::set<int> distinct(lines.begin(), lines.end());
        const bool leading =
            distinct.size() == lines.size() &&
            (lines.empty() ||
             (*distinct.begin() == 1 && *distinct.rbegin() == static_cast<int>(lines.size())));
        EXPECT_TRUE(leading) << "NewTable" << f << " holds rows other than lines 1.."
                             << lines.size();
        sound = sound && leading;
      }
      database.reset();
    }

    // The next import into the table the killed run was filling finishes the insert it
    // left under way; the file then passes the full check. (A stopped insert stays
    // uncounted until a later change to its own table.)
    std::vector<std::string> further = {"--db", db};
    if (last_table > 0) {
      further.insert(further.end(), {"--append", "NewTable" + std::to_string(last_table)});
    } else {
      further.insert(further.end(), {"--prefix", "After"});
    }
    further.push_back((last_table > 0 ? extra_row : extra).toStdString());
    const ChildResult after = RunImportProgram(further, "");
    EXPECT_EQ(after.exit_code, 0) << after.output;
    const ::testing::AssertionResult repaired = test::CheckFileAfterCrash(db);
    EXPECT_TRUE(repaired);
    sound = sound && repaired && after.exit_code == 0;
    const ::testing::AssertionResult full = test::CheckFile(db);
    if (!full) {
      ++unrepaired;
      std::printf("trial %d: after %s%d: %s\n", t,
                  last_table > 0 ? "appending to NewTable" : "a new table ", last_table,
                  full.message());
    }
    EXPECT_TRUE(full);
    if (!sound) ++faults;
    QFile::remove(path);
  }
  std::printf(
      "import kill trials: %d (%d killed, %d finished first, %d other ends), faults %d, rows "
      "acknowledged %lld, stored %lld, lost %lld, not fully repaired by the next writer %d, files "
      "also read by mdbtools and mdb-reader %d\n",
      trials, kills, finished, other_ends, faults, acknowledged, stored, lost, unrepaired,
      read_by_readers);
  EXPECT_EQ(faults, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(other_ends, 0);
}

}  // namespace
}  // namespace tq
