// Copyright 2026 Harrowfen. All rights reserved.
//
// Helpers for the writing tests: a private folder per test holding copies of corpus
// databases (the corpus itself is never written).

#ifndef TABLOQUILL_TESTS_JET_WRITE_WRITE_TEST_UTIL_H_
#define TABLOQUILL_TESTS_JET_WRITE_WRITE_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../jet/test_util.h"
#include "jet/database.h"

namespace jet::test {

class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("jet_write_") + (info ? info->test_suite_name() : "x") + "_" +
                       (info ? info->name() : "y") + "_" + std::to_string(::getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // TQ_KEEP_SCRATCH=1 keeps the folder for a look after a failure.
  ~ScratchDir() {
    const char* keep = std::getenv("TQ_KEEP_SCRATCH");
    if (!(keep && *keep == '1')) std::filesystem::remove_all(path_);
  }

  std::string path() const { return path_.string(); }
  // Copies a corpus file (path relative to the corpus folder) here and returns the copy.
  std::string CopyOf(const std::string& corpus_file, const std::string& as = "") const {
    std::filesystem::path from = std::filesystem::path(CorpusDir()) / corpus_file;
    std::filesystem::path to = path_ / (as.empty() ? from.filename().string() : as);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(
        to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return to.string();
  }

 private:
  std::filesystem::path path_;
};

inline std::unique_ptr<Database> OpenForWriting(const std::string& path, Env* env = nullptr) {
  OpenOptions o;
  o.read_only = false;
  o.env = env;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, o, &db);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return db;
}

inline std::unique_ptr<Database> OpenForReading(const std::string& path, Env* env = nullptr) {
  OpenOptions o;
  o.env = env;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, o, &db);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return db;
}

}  // namespace jet::test

#define ASSERT_OK(expr)                                     \
  do {                                                      \
    ::jet::Status _s = (expr);                              \
    ASSERT_TRUE(_s.ok()) << #expr << ": " << _s.ToString(); \
  } while (0)
#define EXPECT_OK(expr)                                     \
  do {                                                      \
    ::jet::Status _s = (expr);                              \
    EXPECT_TRUE(_s.ok()) << #expr << ": " << _s.ToString(); \
  } while (0)

#endif  // TABLOQUILL_TESTS_JET_WRITE_WRITE_TEST_UTIL_H_
