// Copyright 2026 Harrowfen. All rights reserved.
//
// Runs a fuzz target's entry point once over given inputs, without libFuzzer, so that its
// seeds and the inputs of past findings are checked by every test run. Arguments are
// files or folders (every regular file directly inside, in name order; a missing folder
// holds nothing). Each input is passed in a buffer of its exact size, so that a sanitizer
// build catches a read past its end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool RunOne(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  auto buffer = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
  LLVMFuzzerTestOneInput(buffer.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        if (!RunOne(f)) return 1;
        ++count;
      }
    } else if (fs::exists(arg, error)) {
      if (!RunOne(arg)) return 1;
      ++count;
    }
  }
  std::fprintf(stderr, "%zu inputs, no fault\n", count);
  // A target given no input at all has lost its seeds.
  return count > 0 ? 0 : 1;
}
