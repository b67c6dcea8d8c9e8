// Copyright 2026 Harrowfen. All rights reserved.
//
// Text keys against index entries that Access itself wrote (format/data/access_text_keys.tsv
// in the shared folder): every Jet 4 and ACE line must come out byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "keys/text_key.h"
#include "test_util.h"

namespace jet::keys {
namespace {

using testing::Hex;
using testing::SharedDir;
using testing::ToHex;

struct AccessKey {
  int line = 0;
  std::string format;     // Jet3, Jet4, ACE12, ACE14
  std::string order;      // general-legacy, general
  bool ascending = true;  // direction column: asc / desc
  std::u16string text;
  std::vector<uint8_t> key;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes a JSON string literal into UTF-16 code units (\uXXXX escapes stay as written, so
// surrogate pairs and lone surrogates survive). nullopt when it is malformed.
std::optional<std::u16string> JsonString(const std::string& s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  std::string utf8_run;
  std::u16string out;
  auto flush = [&]() {
    std::u16string units;
    if (!Utf8ToUtf16(utf8_run, &units)) return false;
    out += units;
    utf8_run.clear();
    return true;
  };
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != '\\') {
      utf8_run += s[i];
      continue;
    }
    if (!flush() || ++i + 1 >= s.size()) return std::nullopt;
    static const std::map<char, char16_t> kSimple = {{'"', u'"'},  {'\\', u'\\'}, {'/', u'/'},
                                                     {'b', u'\b'}, {'f', u'\f'},  {'n', u'\n'},
                                                     {'r', u'\r'}, {'t', u'\t'}};
    if (auto it = kSimple.find(s[i]); it != kSimple.end()) {
      out += it->second;
      continue;
    }
    if (s[i] != 'u' || i + 4 >= s.size()) return std::nullopt;
    unsigned unit = 0;
    for (int k = 1; k <= 4; ++k) {
      int d = HexDigit(s[i + k]);
      if (d < 0) return std::nullopt;
      unit = unit * 16 + static_cast<unsigned>(d);
    }
    out += static_cast<char16_t>(unit);
    i += 4;
  }
  if (!flush()) return std::nullopt;
  return out;
}

// Reads the file; false (with a reason) when a line cannot be parsed.
bool LoadAccessKeys(const std::filesystem::path& path, std::vector<AccessKey>* keys,
                    std::string* why) {
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    std::optional<std::u16string> text = f.size() == 5 ? JsonString(f[3]) : std::nullopt;
    if (!text || (f[2] != "asc" && f[2] != "desc")) {
      *why = "line " + std::to_string(number) + " cannot be read";
      return false;
    }
    keys->push_back({number, f[0], f[1], f[2] == "asc", *text, Hex(f[4])});
  }
  return true;
}

TEST(AccessWrittenKeysTest, EveryJet4AndAceKeyMatchesAccess) {
  const std::filesystem::path dir = SharedDir();
  const std::filesystem::path path = dir / "format" / "data" / "access_text_keys.tsv";
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_regular_file(path, ec)) {
    GTEST_SKIP() << "access_text_keys.tsv not found under TQ_SHARED_DIR/format/data";
  }
  std::vector<AccessKey> keys;
  std::string why;
  ASSERT_TRUE(LoadAccessKeys(path, &keys, &why)) << why;

  std::map<std::string, int> compared;
  for (const AccessKey& k : keys) {
    if (k.format == "Jet3") continue;  // Access 97's own sort order; not written by the engine
    ASSERT_TRUE(k.order == "general-legacy" || k.order == "general") << "line " << k.line;
    const TextCollation collation =
        k.order == "general" ? TextCollation::kGeneral : TextCollation::kGeneralLegacy;
    std::vector<uint8_t> got;
    AppendTextKeyUnchecked(k.text, collation, k.ascending, &got);
    EXPECT_EQ(ToHex(got), ToHex(k.key))
        << "line " << k.line << " (" << k.format << ", " << k.order << ")";
    // What Access stored is what the engine may write: nothing here is refused.
    EXPECT_TRUE(CanEncodeTextExactly(k.text, collation)) << "line " << k.line;
    ++compared[k.format + " " + k.order];
  }
  // The file holds Jet 4, ACE General legacy and ACE General entries; all must be compared.
  EXPECT_GT(compared["Jet4 general-legacy"], 0);
  EXPECT_GT(compared["ACE12 general-legacy"], 0);
  EXPECT_GT(compared["ACE14 general"], 0);
  int total = 0;
  for (const auto& [what, n] : compared) {
    total += n;
    std::cout << "  compared " << n << " keys of " << what << "\n";
  }
  std::cout << "  " << total << " Access-written keys compared\n";
}

}  // namespace
}  // namespace jet::keys
