// Copyright 2026 Harrowfen. All rights reserved.
//
// Access to the shared corpus of Access-made databases. Files are read into memory, so
// tests work on copies and never touch the originals.

#ifndef TABLOQUILL_TESTS_JET_CRYPTO_CORPUS_H_
#define TABLOQUILL_TESTS_JET_CRYPTO_CORPUS_H_

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jet::crypto::testing {

inline std::filesystem::path SharedDir() {
  const char* env = std::getenv("TQ_SHARED_DIR");
  return env != nullptr && *env != '\0' ? std::filesystem::path(env)
                                        : std::filesystem::path("../shared");
}

// Reads corpus/<rel> into `out`; false when the file is not there.
inline bool LoadCorpusFile(const std::string& rel, std::vector<uint8_t>* out) {
  std::ifstream in(SharedDir() / "corpus" / rel, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace jet::crypto::testing

namespace jet::crypto {
// Page buffers are bytes in tests and char in the pager's interface.
inline char* Chars(std::vector<uint8_t>& v) { return reinterpret_cast<char*>(v.data()); }
}  // namespace jet::crypto

// Loads a corpus file into `var`, or skips the test with a message when it is absent.
#define LOAD_CORPUS_OR_SKIP(rel, var)                                                \
  std::vector<uint8_t> var;                                                          \
  if (!::jet::crypto::testing::LoadCorpusFile(rel, &var)) {                          \
    GTEST_SKIP() << "corpus file " << rel << " not found (set TQ_SHARED_DIR to the " \
                 << "folder holding corpus/)";                                       \
  }

#endif  // TABLOQUILL_TESTS_JET_CRYPTO_CORPUS_H_
