// Copyright 2026 Harrowfen. All rights reserved.
//
// Lets C++ tests ask the independent readers (mdb-reader, mdbtools and, when
// built, jetdb) whether a database file reads back as it should. Runs
// tests/conformance/check_file.mjs under Node.js; links nothing from the
// engine.
//
//   std::string report;
//   if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
//   EXPECT_TRUE(tq::conformance::ReadersAgree(path, "", "", &report)) << report;

#ifndef TABLOQUILL_TESTS_CONFORMANCE_READERS_H_
#define TABLOQUILL_TESTS_CONFORMANCE_READERS_H_

#include <string>

namespace tq::conformance {

struct ReaderCheck {
  std::string password;       // empty: the file has none
  std::string expected_dump;  // path of an expected-dump JSON file; empty: none
  std::string jetdb;          // path of the jetdb tool; empty: leave it out
  int max_differences = 20;   // differences listed per comparison
};

enum class ReaderVerdict {
  kAgree,        // every reader read the file and matched
  kDisagree,     // a reader failed or saw something else (see the report)
  kUnavailable,  // Node.js, mdb-reader or mdbtools is missing here
  kError,        // the check itself could not run (bad arguments, spawn failure)
};

// False, with the reason in *why, when Node.js or the installed mdb-reader
// package cannot be found; tests should skip then.
bool ReadersAvailable(std::string* why);

// Runs check_file.mjs on `path`. *report receives everything it printed (or
// why it could not run).
ReaderVerdict CheckWithReaders(const std::string& path, const ReaderCheck& check,
                               std::string* report);

// True only when every reader agrees; `password` and `expected_dump` may be
// empty.
bool ReadersAgree(const std::string& path, const std::string& password,
                  const std::string& expected_dump, std::string* report);

// Whether a disagreeing report only says that stored row counts are one behind the rows
// the readers read (what an insert stopped before its counters leaves) and the readers'
// dumps otherwise agree.
bool OnlyRowCountsLag(const std::string& report);

// One reader's dump of `path` as JSON text ("mdb-reader" or "mdbtools"): every table with
// its columns ({name, type, size}) and rows. False, with the reason in *json, when the
// reader could not run or failed.
bool DumpWith(const std::string& reader, const std::string& path, std::string* json);

// The jetdb tool built with this tree, or "" when there is none.
std::string BuiltJetdbPath();

}  // namespace tq::conformance

#endif  // TABLOQUILL_TESTS_CONFORMANCE_READERS_H_
