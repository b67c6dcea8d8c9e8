// Copyright 2026 Harrowfen. All rights reserved.
//
// Where the shared corpus lives, and small file helpers for the engine tests.

#ifndef TABLOQUILL_TESTS_JET_TEST_UTIL_H_
#define TABLOQUILL_TESTS_JET_TEST_UTIL_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace jet::test {

// The shared folder (corpus/ and format/), from TQ_SHARED_DIR or ../shared.
inline std::string SharedDir() {
  const char* env = std::getenv("TQ_SHARED_DIR");
  std::string dir = env && *env ? env : "../shared";
  return dir;
}

inline std::string CorpusDir() { return SharedDir() + "/corpus"; }

// Access-made files beside the corpus for work under way (calculated columns, extended dates).
inline std::string CorpusNextDir() { return SharedDir() + "/corpus-next"; }

inline bool HaveCorpus() { return std::filesystem::is_directory(CorpusDir()); }

// Reads a whole file from disk ("" when missing).
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace jet::test

#define JET_REQUIRE_CORPUS()                                                            \
  do {                                                                                  \
    if (!::jet::test::HaveCorpus())                                                     \
      GTEST_SKIP() << "corpus folder " << ::jet::test::CorpusDir()                      \
                   << " is absent; set TQ_SHARED_DIR to the shared folder to run this"; \
  } while (0)

#endif  // TABLOQUILL_TESTS_JET_TEST_UTIL_H_
