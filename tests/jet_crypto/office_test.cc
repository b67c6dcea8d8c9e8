// Copyright 2026 Harrowfen. All rights reserved.
//
// RC4 CryptoAPI key derivation, recognising the descriptor schemes, and the small
// encoders (base64, UTF-8 passwords) the ciphers depend on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/coding.h"
#include "corpus.h"
#include "crypto/base64.h"
#include "crypto/header_secrets.h"
#include "crypto/jet_rc4_codec.h"
#include "crypto/office_descriptor.h"
#include "crypto/open_codec.h"
#include "crypto/password.h"
#include "crypto/rc4_cryptoapi.h"

namespace jet::crypto {
namespace {

constexpr char kRc4Access2007[] = "jackcess-encrypt/db2007-oldenc.accdb";

SecretBytes Password(std::u16string_view pw) {
  SecretBytes out;
  PasswordBytes(pw, &out);
  return out;
}

BinaryDescriptor Descriptor(const std::vector<uint8_t>& file) {
  const uint8_t* blob;
  size_t len;
  EXPECT_TRUE(FindAceDescriptor(file.data(), 4096, &blob, &len).ok());
  BinaryDescriptor d;
  EXPECT_TRUE(ParseBinaryDescriptor(blob, len, &d).ok());
  return d;
}

// The format notes' worked example: Access 2007, password "Test123", 40-bit key.
TEST(Rc4CryptoApiTest, NotesVectorAccess2007) {
  LOAD_CORPUS_OR_SKIP(kRc4Access2007, file);
  const BinaryDescriptor d = Descriptor(file);
  EXPECT_EQ(d.major, 4);
  EXPECT_EQ(d.minor, 2);
  EXPECT_EQ(d.alg_id, kAlgRc4);
  EXPECT_EQ(d.key_bits, 40u);
  EXPECT_EQ(d.provider, u"Microsoft Base Cryptographic Provider v1.0");
  EXPECT_EQ(d.salt, (std::vector<uint8_t>{0x78, 0xDA, 0x7D, 0x51, 0x96, 0xC7, 0x14, 0x92, 0xEE,
                                          0xD3, 0xB4, 0x47, 0x1A, 0x47, 0x94, 0x49}));

  SecretBytes h0;
  ASSERT_TRUE(Rc4CryptoApiBaseHash(d.salt, Password(u"Test123"), &h0).ok());
  EXPECT_EQ(std::vector<uint8_t>(h0.begin(), h0.begin() + 4),
            (std::vector<uint8_t>{0x3A, 0x48, 0x4B, 0x8C}));

  HeaderSecrets secrets;
  ASSERT_TRUE(ReadHeaderSecrets(file.data(), 4096, &secrets).ok());
  EXPECT_EQ(secrets.database_key, 0xA1F327E1u);  // stored E1 27 F3 A1
  uint8_t block[4];
  PageBlockBytes(secrets.database_key, 1, block);
  SecretBytes key;
  ASSERT_TRUE(Rc4CryptoApiKey(h0, block, 40, &key).ok());
  std::vector<uint8_t> expected = {0x02, 0xDB, 0xED, 0x81, 0xC1};
  expected.resize(16, 0);
  EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.end()), expected);
}

TEST(Rc4CryptoApiTest, EnhancedProviderUses128BitKeys) {
  LOAD_CORPUS_OR_SKIP("mdb-reader/encryption/data/office-agile-4.2.accdb", file);
  const BinaryDescriptor d = Descriptor(file);
  EXPECT_EQ(d.key_bits, 128u);
  EXPECT_EQ(d.provider, u"Microsoft Enhanced Cryptographic Provider v1.0");
  std::unique_ptr<PageCodec> codec;
  EXPECT_TRUE(Rc4CryptoApiCodec::Open(d, 1, Password(u"password"), &codec).ok());
  EXPECT_TRUE(Rc4CryptoApiCodec::Open(d, 1, Password(u"passwore"), &codec).IsPermission());
}

// Page 0 of the Access 2007 file with its descriptor edited.
class SchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::LoadCorpusFile(kRc4Access2007, &page0_)) {
      GTEST_SKIP() << "corpus file " << kRc4Access2007 << " not found";
    }
    page0_.resize(4096);
  }
  uint8_t* blob() { return page0_.data() + kDescriptorOffset; }
  // Header flags and cipher of the binary form: after version (4), flags (4), length (4).
  void SetCipher(uint32_t flags, uint32_t alg) {
    Put32(blob() + 4, flags);
    Put32(blob() + 12, flags);
    Put32(blob() + 20, alg);
  }
  Status Open() {
    std::unique_ptr<PageCodec> codec;
    return OpenCodec(page0_.data(), page0_.size(), std::string_view("Test123"), &codec);
  }

  std::vector<uint8_t> page0_;
};

TEST_F(SchemeTest, UnsupportedSchemesAreRefusedByName) {
  struct Case {
    uint16_t major, minor;
    uint32_t flags, alg;
    const char* name;
  };
  const Case cases[] = {
      {4, 2, 0x24, kAlgAes128, "standard AES"},
      {3, 2, 0x04, kAlgAes256, "non-standard AES"},
      {4, 3, 0x04, kAlgRc4, "extensible (third-party provider)"},
      {3, 3, 0x04, kAlgRc4, "extensible (third-party provider)"},
      {1, 1, 0x04, kAlgRc4, "Office binary RC4"},
      {9, 9, 0x04, kAlgRc4, "unknown scheme (version 9.9)"},
      {4, 2, 0x04, 0x6602, "unknown cipher (algorithm 0x6602)"},
  };
  for (const Case& c : cases) {
    SetUp();
    Put16(blob(), c.major);
    Put16(blob() + 2, c.minor);
    SetCipher(c.flags, c.alg);
    const Status st = Open();
    EXPECT_TRUE(st.IsNotSupported()) << c.name << ": " << st.ToString();
    EXPECT_NE(st.message().find(c.name), std::string::npos) << st.message();
  }
}

TEST_F(SchemeTest, DamagedDescriptorsAreCorruption) {
  Put16(page0_.data() + kDescriptorLengthOffset, 0xFFFF);  // runs past 0xE00
  EXPECT_TRUE(Open().IsCorruption());
  SetUp();
  Put16(page0_.data() + kDescriptorLengthOffset, 40);  // verifier cut off
  EXPECT_TRUE(Open().IsCorruption());
  SetUp();
  Put32(blob() + 8, 0x7FFFFFFF);  // header length beyond the descriptor
  EXPECT_TRUE(Open().IsCorruption());
  SetUp();
  Put16(page0_.data() + kDescriptorLengthOffset, 0);  // key set, no descriptor
  EXPECT_TRUE(Open().IsCorruption());
}

TEST(PasswordTest, Utf8BecomesUtf16) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"Test123", u"Test123"},
      {"Geheim – 秘密", u"Geheim – 秘密"},
      {"\xF0\x9F\x94\x91", u"\U0001F511"},  // a surrogate pair
      {"", u""},
  };
  for (const Case& c : cases) {
    SecretBytes from_utf8;
    ASSERT_TRUE(PasswordBytesFromUtf8(c.utf8, &from_utf8).ok()) << c.utf8;
    EXPECT_EQ(from_utf8, Password(c.utf16)) << c.utf8;
  }
  for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE2\x82", "\x80"}) {
    SecretBytes out;
    EXPECT_EQ(PasswordBytesFromUtf8(bad, &out).code(), StatusCode::kInvalidArgument);
  }
  // Office hashes at most 255 code units.
  SecretBytes long_pw;
  ASSERT_TRUE(PasswordBytesFromUtf8(std::string(300, 'x'), &long_pw).ok());
  EXPECT_EQ(long_pw.size(), 2 * kMaxPasswordUnits);
  EXPECT_EQ(Password(std::u16string(300, u'x')), long_pw);
}

TEST(Base64Test, Rfc4648VectorsAndStrictDecoding) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : vectors) {
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), text);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Base64Decode(text, &out)) << text;
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);
  }
  for (const char* bad : {"Zg=", "Zh==", "Z===", "Zg==Zg==", "Zm9v\n", "Zm=v", "Zm9*"}) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(Base64Decode(bad, &out)) << bad;
  }
}

}  // namespace
}  // namespace jet::crypto
