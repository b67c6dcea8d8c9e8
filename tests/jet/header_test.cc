// Copyright 2026 Harrowfen. All rights reserved.

#include "core/header.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/coding.h"
#include "crypto/open_codec.h"
#include "test_util.h"

namespace jet {
namespace {

TEST(HeaderMaskTest, KeystreamMatchesTheFixedTable) {
  // Masking zeros exposes the keystream; its first bytes are fixed by the format.
  std::string page(4096, '\0');
  ToggleHeaderMask(FileFormat::kJet4, page.data());
  const uint8_t expect[] = {0xb5, 0x6f, 0x03, 0x62, 0x61, 0x08, 0xc2, 0x55};
  EXPECT_EQ(std::memcmp(page.data() + 0x18, expect, sizeof expect), 0);
  EXPECT_EQ(static_cast<uint8_t>(page[0x18 + 127]), 0xd4);
  EXPECT_EQ(page[0x18 + 128], 0);  // outside the region
  // Jet 3 masks two bytes fewer.
  std::string jet3(2048, '\0');
  ToggleHeaderMask(FileFormat::kJet3, jet3.data());
  EXPECT_EQ(static_cast<uint8_t>(jet3[0x18 + 125]), 0x2d);
  EXPECT_EQ(jet3[0x18 + 126], 0);
  // Applying it twice restores the page.
  ToggleHeaderMask(FileFormat::kJet4, page.data());
  EXPECT_EQ(page, std::string(4096, '\0'));
}

TEST(HeaderMaskTest, PasswordMaskComesFromTheCreationDate) {
  uint8_t mask[4];
  PasswordMask(44568.6769, mask);  // 44568 = 0xAE18
  EXPECT_EQ(mask[0], 0x18);
  EXPECT_EQ(mask[1], 0xAE);
  EXPECT_EQ(mask[2], 0);
  EXPECT_EQ(mask[3], 0);
  PasswordMask(std::nan(""), mask);  // a hostile date must not be undefined behaviour
  EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], 0);
}

// Builds a Jet 4 header page with the given password, as Access would store it.
std::string MakeJet4Header(const std::u16string& password, double date) {
  std::string page(4096, '\0');
  page[1] = 1;
  std::memcpy(page.data() + 4, "Standard Jet DB", 15);
  page[0x14] = 1;
  Put16(page.data() + 0x3C, 1252);
  Put16(page.data() + 0x6E, 0x0409);
  std::memcpy(page.data() + 0x72, &date, 8);
  uint8_t mask[4];
  PasswordMask(date, mask);
  for (int k = 0; k < 40; ++k) {
    uint8_t b = 0;
    size_t unit = static_cast<size_t>(k / 2);
    if (unit < password.size()) b = static_cast<uint8_t>(password[unit] >> (k % 2 ? 8 : 0));
    page[0x42 + k] = static_cast<char>(b ^ mask[k % 4]);
  }
  ToggleHeaderMask(FileFormat::kJet4, page.data());
  return page;
}

TEST(HeaderTest, Jet4PasswordIsCheckedExactly) {
  std::string page = MakeJet4Header(u"S\u00e9same", 38143.5);
  HeaderInfo info;
  ASSERT_TRUE(ParseHeader(page.data(), page.size(), &info).ok());
  EXPECT_EQ(info.format, FileFormat::kJet4);
  EXPECT_EQ(info.code_page, 1252);
  EXPECT_EQ(info.sort_lcid, 0x0409);
  EXPECT_EQ(info.password, "S\xc3\xa9same");

  struct Case {
    const char* given;
    bool ok;
  } cases[] = {{"S\xc3\xa9same", true}, {"", false}, {"s\xc3\xa9same", false}, {"S", false}};
  for (const auto& c : cases) {
    std::unique_ptr<crypto::PageCodec> codec;
    Status s = crypto::OpenCodec(reinterpret_cast<const uint8_t*>(page.data()), page.size(),
                                 std::string_view(c.given), &codec);
    EXPECT_EQ(s.ok(), c.ok) << c.given;
    if (!c.ok) {
      EXPECT_TRUE(s.IsPermission());
      EXPECT_EQ(s.number(), 3031);
    }
  }
}

TEST(HeaderTest, NoPasswordOpensWithAnyPassword) {
  std::string page = MakeJet4Header(u"", 38143.5);
  HeaderInfo info;
  ASSERT_TRUE(ParseHeader(page.data(), page.size(), &info).ok());
  EXPECT_TRUE(info.password.empty());
  for (std::string_view given : {"", "anything"}) {
    std::unique_ptr<crypto::PageCodec> codec;
    ASSERT_TRUE(
        crypto::OpenCodec(reinterpret_cast<const uint8_t*>(page.data()), page.size(), given, &codec)
            .ok());
    EXPECT_TRUE(codec->IsIdentity());
  }
}

TEST(HeaderTest, RejectsWhatIsNotADatabase) {
  struct Case {
    std::string bytes;
    const char* what;
  } cases[] = {
      {std::string(), "empty"},
      {std::string(100, 'x'), "text"},
      {std::string("\0\1\0\0MSISAM Database", 19) + std::string(4096, '\0'), "money"},
  };
  std::string bad_version = MakeJet4Header(u"", 1);
  bad_version[0x14] = 9;
  cases[0].bytes = std::string();
  for (const auto& c : cases) {
    FileFormat f;
    uint32_t ps;
    Status s = DetectFormat(c.bytes.data(), c.bytes.size(), &f, &ps);
    EXPECT_TRUE(s.IsNotSupported()) << c.what;
    EXPECT_FALSE(s.message().empty());
  }
  HeaderInfo info;
  EXPECT_TRUE(ParseHeader(bad_version.data(), bad_version.size(), &info).IsNotSupported());
  std::string cut = MakeJet4Header(u"", 1).substr(0, 3000);
  EXPECT_TRUE(ParseHeader(cut.data(), cut.size(), &info).IsCorruption());
}

// The corpus files with known protection.
TEST(HeaderCorpusTest, ProtectionOfCorpusFiles) {
  JET_REQUIRE_CORPUS();
  struct Case {
    const char* file;
    FileFormat format;
    EncryptionScheme scheme;
    const char* password;
  } cases[] = {
      {"jackcess-encrypt/db-enc.mdb", FileFormat::kJet4, EncryptionScheme::kJetRc4, ""},
      {"jackcess-encrypt/db97-enc.mdb", FileFormat::kJet3, EncryptionScheme::kJetRc4, ""},
      {"jackcess-encrypt/db2007-oldenc.accdb", FileFormat::kAce12, EncryptionScheme::kRc4CryptoApi,
       ""},
      {"jackcess-encrypt/db-nonstandard.accdb", FileFormat::kAce14,
       EncryptionScheme::kAesNonStandard, ""},
      {"mdb-reader/encryption/data/office-agile-4.2.accdb", FileFormat::kAce14,
       EncryptionScheme::kRc4CryptoApi, ""},
      {"mdb-reader/password/data/V2010_with-password.accdb", FileFormat::kAce14,
       EncryptionScheme::kAgile, ""},
      {"mdb-reader/password/data/V2000_with-password.mdb", FileFormat::kJet4,
       EncryptionScheme::kNone, "password"},
      {"mdb-reader/password/data/V2000_no-password.mdb", FileFormat::kJet4, EncryptionScheme::kNone,
       ""},
      {"jackcess/V1997/testV1997.mdb", FileFormat::kJet3, EncryptionScheme::kNone, ""},
      {"jackcess/empty-templates/empty2019.accdb", FileFormat::kAce17, EncryptionScheme::kNone, ""},
  };
  for (const auto& c : cases) {
    std::string bytes = test::Slurp(test::CorpusDir() + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    HeaderInfo info;
    ASSERT_TRUE(ParseHeader(bytes.data(), bytes.size(), &info).ok()) << c.file;
    EXPECT_EQ(info.format, c.format) << c.file;
    EXPECT_EQ(info.encryption, c.scheme) << c.file;
    EXPECT_EQ(info.password, c.password) << c.file;
  }
}

}  // namespace
}  // namespace jet
