// Copyright 2026 Harrowfen. All rights reserved.

#include "readers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Declared so `posix_spawn` can hand the child this process's own environment, so Node.js sees the
// same PATH and variables as the test.
extern char** environ;

namespace tq::conformance {

namespace {

// Set by the build: where Node.js and the conformance scripts live.
constexpr const char kNode[] = TQ_CONFORMANCE_NODE;
// These paths come from build macros. An empty string means the item was not found at configure
// time: `ReadersAvailable` tests the first character of `kNode`, and `BuiltJetdbPath` tests the
// first character of `kJetdb`.
constexpr const char kScriptDir[] = TQ_CONFORMANCE_SCRIPT_DIR;
constexpr const char kJetdb[] = TQ_CONFORMANCE_JETDB;

// check_file.mjs exit codes.
constexpr int kExitAgree = 0;
// `CheckWithReaders` maps these three codes to verdicts. Every other exit status, and the -1 that
// `RunCollect` returns, becomes `kError`.
constexpr int kExitDisagree = 1;
constexpr int kExitUnavailable = 77;

// Runs argv[0] with the arguments as given (no shell), collecting stdout and
// stderr together. Returns the exit status, or -1 with *output explaining.
int RunCollect(const std::vector<std::string>& args, std::string* output) {
  int fds[2];
  // `O_CLOEXEC` keeps both original pipe ends out of the child. The child keeps only the `dup2`
  // copies on stdout and stderr, which exec does not close.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *output = std::string("cannot create a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams share one pipe, so *output holds the lines in the order the child wrote them.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  std::vector<char*> argv;
  // The `const_cast` is needed because `posix_spawn` takes non-const `char*`. The pointers stay
  // valid because `args` outlives the spawn.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // `posix_spawn` does not search PATH, so `args[0]` must be a path to the program. Failure comes
  // back as the return value, not in `errno`.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write end before reading. Otherwise `read` never reaches end-of-file
  // and the loop blocks after the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    *output = "cannot start " + args[0] + ": " + std::strerror(rc);
    return -1;
  }
  char buf[8192];
  // The loop appends output until end-of-file and retries reads interrupted by a signal. Any other
  // read error stops collecting but still goes on to reap the child.
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      output->append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  // `waitpid` is retried on EINTR so the child is always reaped before returning.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *output += std::string("\nwaiting for the check failed: ") + std::strerror(errno);
      return -1;
    }
  }
  // With no options, `waitpid` returns only for a terminated child. A status that is not a normal
  // exit therefore means a signal ended it, reported as -1.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  *output += "\nthe check was killed by signal " + std::to_string(WTERMSIG(status));
  return -1;
}

}  // namespace

// Only Node.js and mdb-reader's package.json are checked here. The `error_code` overloads make a
// filesystem error count as "missing" instead of throwing.
bool ReadersAvailable(std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (kNode[0] == '\0' || !fs::exists(kNode, ec)) {
    *why = "Node.js was not found when the build was configured; reader checks skipped";
    return false;
  }
  const fs::path reader = fs::path(kScriptDir) / "node_modules" / "mdb-reader" / "package.json";
  if (!fs::exists(reader, ec)) {
    *why = "mdb-reader is not installed (" + reader.string() +
           " is missing; run npm ci in tests/conformance); reader checks skipped";
    return false;
  }
  return true;
}

ReaderVerdict CheckWithReaders(const std::string& path, const ReaderCheck& check,
                               std::string* report) {
  report->clear();
  // *report is cleared first, so on `kUnavailable` it holds only the reason.
  if (!ReadersAvailable(report)) return ReaderVerdict::kUnavailable;
  // The file path is its own argument, after the script, so nothing re-splits or interprets it.
  // Options follow the path.
  std::vector<std::string> args = {kNode, std::string(kScriptDir) + "/check_file.mjs", path};
  // The password, expected dump and jetdb options are passed only when their fields are non-empty.
  if (!check.password.empty()) {
    args.push_back("--password");
    args.push_back(check.password);
  }
  if (!check.expected_dump.empty()) {
    args.push_back("--expect");
    args.push_back(check.expected_dump);
  }
  if (!check.jetdb.empty()) {
    args.push_back("--jetdb");
    args.push_back(check.jetdb);
  }
  // `--max` is always sent. For a default `ReaderCheck` that is "20".
  args.push_back("--max");
  args.push_back(std::to_string(check.max_differences));
  switch (RunCollect(args, report)) {
    case kExitAgree:
      return ReaderVerdict::kAgree;
    case kExitDisagree:
      return ReaderVerdict::kDisagree;
    case kExitUnavailable:
      return ReaderVerdict::kUnavailable;
    default:
      return ReaderVerdict::kError;
  }
}

bool DumpWith(const std::string& reader, const std::string& path, std::string* json) {
  json->clear();
  if (!ReadersAvailable(json)) return false;
  // Only the exact name "mdbtools" selects the mdbtools script. Any other text, including a
  // misspelling, runs the mdb-reader dump.
  const std::string script = reader == "mdbtools" ? "mdbtools_dump.mjs" : "mdbreader_dump.mjs";
  // The function is true only on exit status 0. *json receives stdout and stderr together.
  return RunCollect({kNode, std::string(kScriptDir) + "/" + script, path}, json) == 0;
}

bool ReadersAgree(const std::string& path, const std::string& password,
                  const std::string& expected_dump, std::string* report) {
  ReaderCheck check;
  check.password = password;
  check.expected_dump = expected_dump;
  // `kDisagree`, `kUnavailable` and `kError` all give false. The jetdb field stays empty and the
  // difference limit stays 20.
  return CheckWithReaders(path, check, report) == ReaderVerdict::kAgree;
}

std::string BuiltJetdbPath() {
  std::error_code ec;
  // The build path is returned only if the file exists at call time; otherwise the result is "".
  return kJetdb[0] != '\0' && std::filesystem::exists(kJetdb, ec) ? kJetdb : "";
}

// The report is scanned line by line. "check_file:" summary lines are skipped, any "DIFFERENT" or
// "DIFF " line gives false, and each "FAIL " line must read "stored row count N, M" with M equal
// to N+1. For example, "…stored row count 4, 5" passes, while "4, 6" or a FAIL line without the
// phrase fails. Other lines are ignored, and an empty report gives true.
bool OnlyRowCountsLag(const std::string& report) {
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    // After the last line, `start` passes `size()` and the loop ends, including when the report
    // ends with a newline.
    start = end + 1;
    if (line.rfind("check_file:", 0) == 0) continue;
    if (line.rfind("DIFFERENT", 0) == 0 || line.find("DIFF ") != std::string::npos) return false;
    if (line.rfind("FAIL ", 0) == 0) {
      size_t at = line.find("stored row count ");
      if (at == std::string::npos) return false;
      // 17 is the length of "stored row count ". `strtoul` reads the digits after it and gives 0
      // if none follow.
      unsigned long stored = std::strtoul(line.c_str() + at + 17, nullptr, 10);
      // The comma is searched from the phrase onward, so an earlier ", " on the line is not used.
      size_t comma = line.find(", ", at);
      if (comma == std::string::npos) return false;
      unsigned long read = std::strtoul(line.c_str() + comma + 2, nullptr, 10);
      if (read != stored + 1) return false;
    }
  }
  return true;
}

}  // namespace tq::conformance
