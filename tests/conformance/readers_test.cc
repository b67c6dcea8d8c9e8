// Copyright 2026 Harrowfen. All rights reserved.
//
// The C++ entry to the reader checks, on real corpus files: agreement,
// a damaged copy, and file names that a shell would misread.

#include "readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tq::conformance {
namespace {

namespace fs = std::filesystem;

std::string CorpusDir() {
  // A non-empty `TQ_SHARED_DIR` wins. Otherwise "../shared" is used, relative to the working
  // directory.
  const char* env = std::getenv("TQ_SHARED_DIR");
  return std::string(env && *env ? env : "../shared") + "/corpus";
}

class ReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // The test is skipped rather than failed when Node.js or mdb-reader is missing.
    if (!ReadersAvailable(&why)) GTEST_SKIP() << why;
    if (!fs::is_directory(CorpusDir())) {
      GTEST_SKIP() << "corpus folder " << CorpusDir() << " not found; set TQ_SHARED_DIR";
    }
    // The random seed and the test name make each test's scratch folder distinct. TearDown removes
    // it.
    dir_ = fs::temp_directory_path() /
           ("tq-readers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // `dir_` is still empty if SetUp skipped before creating it. Removal errors are ignored.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Copies a corpus file into the scratch folder under `name`.
  std::string CopyOf(const std::string& rel, const std::string& name) {
    const fs::path to = dir_ / name;
    // The file is copied so the check never touches the corpus original. `copy_file` throws on
    // failure, which fails the test.
    fs::copy_file(CorpusDir() + "/" + rel, to, fs::copy_options::overwrite_existing);
    return to.string();
  }

  fs::path dir_;
};

TEST_F(ReadersTest, CorpusFileAgreesWithItsExpectedDump) {
  const std::string rel = "jackcess/V2007/testV2007.accdb";
  std::string report;
  EXPECT_TRUE(
      ReadersAgree(CopyOf(rel, "t.accdb"), "", CorpusDir() + "/" + rel + ".expected.json", &report))
      << report;
  // Agreement alone is not enough: the script's PASS summary must also appear.
  EXPECT_NE(report.find("check_file: PASS"), std::string::npos) << report;
}

TEST_F(ReadersTest, PasswordIsPassedThrough) {
  const std::string rel = "mdb-reader/password/data/V2010_with-password.accdb";
  const std::string copy = CopyOf(rel, "p.accdb");
  std::string report;
  EXPECT_TRUE(ReadersAgree(copy, "password", "", &report)) << report;
  // The same report is reused; `CheckWithReaders` clears it before the second run.
  EXPECT_FALSE(ReadersAgree(copy, "wrong", "", &report)) << report;
  EXPECT_NE(report.find("Wrong password"), std::string::npos) << report;
}

TEST_F(ReadersTest, DamagedRowIsReported) {
  const std::string rel = "jackcess/V1997/testV1997.mdb";
  const std::string copy = CopyOf(rel, "d.mdb");
  std::string bytes;
  {
    std::ifstream in(copy, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = bytes.find("hijklmnop");
  ASSERT_NE(at, std::string::npos);
  // `at + 8` is the final 'p' of "hijklmnop", so the row now reads "hijklmnoX", which the report
  // must quote as the actual value.
  bytes[at + 8] = 'X';
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string report;
  ReaderCheck check;
  check.expected_dump = CorpusDir() + "/" + rel + ".expected.json";
  EXPECT_EQ(CheckWithReaders(copy, check, &report), ReaderVerdict::kDisagree) << report;
  EXPECT_NE(report.find("actual \"hijklmnoX\""), std::string::npos) << report;
}

// Arguments go to the program as they are: no shell sees them.
TEST_F(ReadersTest, FileNamesAreNotInterpretedByAShell) {
  // The name holds a quote, `$()` and backticks. If any shell parsed it, `touch` would create the
  // files checked for below, in the scratch folder or the working directory.
  const std::string name = "a b'; touch \"pwned\" $(touch pwned2) `touch pwned3`.mdb";
  const std::string copy = CopyOf("jackcess/V2000/testV2000.mdb", name);
  std::string report;
  EXPECT_TRUE(ReadersAgree(copy, "", "", &report)) << report;
  for (const char* f : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(fs::exists(dir_ / f)) << f;
    EXPECT_FALSE(fs::exists(fs::current_path() / f)) << f;
  }
}

TEST_F(ReadersTest, MissingFileIsAnErrorNotAgreement) {
  std::string report;
  // A missing file must not pass as agreement. The script's exit must be none of the three mapped
  // codes.
  EXPECT_EQ(CheckWithReaders((dir_ / "none.mdb").string(), ReaderCheck{}, &report),
            ReaderVerdict::kError)
      << report;
  EXPECT_NE(report.find("no such file"), std::string::npos) << report;
}

}  // namespace
}  // namespace tq::conformance
