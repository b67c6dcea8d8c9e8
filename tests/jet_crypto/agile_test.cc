// Copyright 2026 Harrowfen. All rights reserved.

#include "crypto/agile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pager.h"
#include "corpus.h"
#include "crypto/agile_descriptor.h"
#include "crypto/base64.h"
#include "crypto/header_secrets.h"
#include "crypto/jet_rc4_codec.h"
#include "crypto/office_descriptor.h"
#include "crypto/open_codec.h"
#include "crypto/password.h"
#include "jet/env.h"

namespace jet::crypto {
namespace {

// Corpus path, relative to the corpus folder, of the file whose page 0 holds the agile descriptor
// that AgileDescriptorTest parses and edits.
constexpr char kV2010[] = "mdb-reader/password/data/V2010_with-password.accdb";

// A failed decode is reported with the offending text, but the test still gets whatever was
// written to out, so the later comparison fails as well.
std::vector<uint8_t> FromBase64(const char* text) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(Base64Decode(text, &out)) << text;
  return out;
}

// Copies the first n bytes of a secret buffer into a plain vector so EXPECT_EQ can compare it with
// a literal; n must not exceed v.size().
std::vector<uint8_t> Head(const SecretBytes& v, size_t n) { return {v.begin(), v.begin() + n}; }

// Converts a UTF-16 password into the byte form that AgileSpunHash and AgileCodec::Open take,
// using PasswordBytes.
SecretBytes Password(std::u16string_view pw) {
  SecretBytes out;
  PasswordBytes(pw, &out);
  return out;
}

// The format notes' worked example (Access 2013 file, password "1234", AES-256/SHA-512).
TEST(AgileKeyDerivationTest, NotesVectorSha512) {
  const std::vector<uint8_t> salt = FromBase64("jcfjvcJDRj2D1OagFsj3Tw==");
  SecretBytes h;
  // Spin count 0 pins the hash before any iteration, and 100000 pins the iterated result. Only the
  // first 8 bytes of each are compared.
  ASSERT_TRUE(AgileSpunHash(HashAlgorithm::kSha512, salt, Password(u"1234"), 0, &h).ok());
  EXPECT_EQ(Head(h, 8), (std::vector<uint8_t>{0x6B, 0xE1, 0x91, 0x53, 0xC3, 0x38, 0xC0, 0x27}));
  ASSERT_TRUE(AgileSpunHash(HashAlgorithm::kSha512, salt, Password(u"1234"), 100000, &h).ok());
  EXPECT_EQ(Head(h, 8), (std::vector<uint8_t>{0x73, 0x45, 0x9A, 0x23, 0x27, 0xE1, 0x3D, 0xCB}));

  // Page 1 of that file: database key A9 1F B3 A1, so block bytes A8 1F B3 A1.
  uint8_t block[4];
  // The key 0xA1B31FA9 is stored little-endian as A9 1F B3 A1. For page 1 the expected block bytes
  // differ from it only in the first byte, A9 becoming A8.
  PageBlockBytes(0xA1B31FA9, 1, block);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 4), (std::vector<uint8_t>{0xA8, 0x1F, 0xB3, 0xA1}));
  uint8_t iv[16];
  // The page IV is derived from a second salt and the four block bytes, requested at 16 bytes, the
  // AES block size.
  ASSERT_TRUE(
      AgilePageIv(HashAlgorithm::kSha512, FromBase64("3MF5qZLl/e0shTV0MAcVeg=="), block, 16, iv)
          .ok());
  EXPECT_EQ(std::vector<uint8_t>(iv, iv + 16),
            (std::vector<uint8_t>{0xA8, 0xD1, 0x5D, 0x7D, 0x4F, 0xCC, 0x17, 0x80, 0xB7, 0x03, 0x72,
                                  0xEC, 0x84, 0x68, 0x8E, 0x52}));
}

// A 20-byte spun value (the SHA-1 output length) with a 32-byte request must have bytes 20 to 31
// equal to 0x36. A 16-byte request must give the first 16 bytes of the 32-byte key, so a shorter
// key is a cut of the same output.
TEST(AgileKeyDerivationTest, DerivedKeysAreCutOrPaddedWith0x36) {
  SecretBytes spun(20, 0x11), key;
  ASSERT_TRUE(AgileDerivedKey(HashAlgorithm::kSha1, spun, kAgileKeyValueBlock, 32, &key).ok());
  ASSERT_EQ(key.size(), 32u);
  for (size_t k = 20; k < 32; ++k) EXPECT_EQ(key[k], 0x36) << k;
  SecretBytes short_key;
  ASSERT_TRUE(
      AgileDerivedKey(HashAlgorithm::kSha1, spun, kAgileKeyValueBlock, 16, &short_key).ok());
  EXPECT_EQ(Head(short_key, 16), Head(key, 16));
}

// Loads the corpus file, or skips when it is absent, and finds the descriptor within the first
// 4096 bytes. It keeps the whole blob and, separately, the XML text that follows its first 8
// bytes.
class AgileDescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::LoadCorpusFile(kV2010, &file_)) {
      GTEST_SKIP() << "corpus file " << kV2010 << " not found";
    }
    const uint8_t* blob;
    size_t len;
    // The returned pointer points into file_. The blob is copied so each test owns bytes it can
    // edit or truncate.
    ASSERT_TRUE(FindAceDescriptor(file_.data(), 4096, &blob, &len).ok());
    blob_.assign(blob, blob + len);
    xml_.assign(blob_.begin() + 8, blob_.end());
  }

  // The descriptor with its XML replaced.
  std::vector<uint8_t> WithXml(const std::string& xml) const {
    // The first 8 bytes of the original descriptor are reused as they are, whatever the length of
    // the new XML.
    std::vector<uint8_t> out(blob_.begin(), blob_.begin() + 8);
    out.insert(out.end(), xml.begin(), xml.end());
    return out;
  }

  std::vector<uint8_t> file_, blob_;
  std::string xml_;
};

// Exact byte equality after serializing means any change to the writer must reproduce every byte
// of this file's descriptor, not just its meaning.
TEST_F(AgileDescriptorTest, ParsesAccessDescriptorAndWritesItBackByteForByte) {
  AceScheme scheme;
  ASSERT_TRUE(IdentifyAceScheme(blob_.data(), blob_.size(), &scheme).ok());
  EXPECT_EQ(scheme, AceScheme::kAgile);
  AgileDescriptor d;
  const Status st = ParseAgileDescriptor(blob_.data(), blob_.size(), &d);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(d.spin_count, 100000u);
  EXPECT_EQ(d.key_data.key_bits, 256u);
  EXPECT_EQ(d.key_data.hash, HashAlgorithm::kSha512);
  EXPECT_EQ(d.key_data.salt, FromBase64("DAyc3C2Oxxe+SnWgRTYBQQ=="));
  EXPECT_EQ(d.encryptor.salt, FromBase64("lfLzDoSp6m2FkMyvPiZavA=="));
  // 64 bytes matches the SHA-512 output length, and 32 bytes matches 256 key bits.
  EXPECT_EQ(d.encrypted_verifier_hash_value.size(), 64u);
  EXPECT_EQ(d.encrypted_key_value.size(), 32u);
  EXPECT_EQ(SerializeAgileDescriptor(d), blob_);
}

// Unsupported algorithms or key encryptors must give kNotSupported. Bad values such as keyBits
// 100, a negative or too large spin count, a non-base64 '*', or an encrypted key lengthened by
// "AAAA" must give kCorruption. Malformed XML must give kCorruption too: a dropped closing tag, a
// repeated attribute, a DOCTYPE, an entity reference, stray text or an undeclared prefix.
TEST_F(AgileDescriptorTest, RefusesMalformedOrUnsupportedDescriptors) {
  struct Case {
    const char* find;
    const char* replace;
    StatusCode code;
  };
  const Case cases[] = {
      {"cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"3DES\"", StatusCode::kNotSupported},
      {"ChainingModeCBC", "ChainingModeCFB", StatusCode::kNotSupported},
      {"hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\"", StatusCode::kNotSupported},
      {"keyBits=\"256\"", "keyBits=\"100\"", StatusCode::kCorruption},
      {"spinCount=\"100000\"", "spinCount=\"-1\"", StatusCode::kCorruption},
      {"spinCount=\"100000\"", "spinCount=\"4000000000\"", StatusCode::kCorruption},
      {"saltValue=\"DAyc", "saltValue=\"*Ayc", StatusCode::kCorruption},
      {"encryptedKeyValue=\"", "encryptedKeyValue=\"AAAA", StatusCode::kCorruption},
      {"</keyEncryptors>", "", StatusCode::kCorruption},                   // unbalanced
      {"<keyData ", "<keyData saltSize=\"1\" ", StatusCode::kCorruption},  // repeated attribute
      {"<keyData ", "<!DOCTYPE x><keyData ", StatusCode::kCorruption},
      {"saltValue=\"DAyc", "saltValue=\"&xxe;DAyc", StatusCode::kCorruption},
      {"<keyData ", "text<keyData ", StatusCode::kCorruption},
      {"<p:encryptedKey", "<q:encryptedKey", StatusCode::kCorruption},  // undeclared prefix
      {"keyEncryptor/password\"><p:", "keyEncryptor/certificate\"><p:", StatusCode::kNotSupported},
  };
  for (const Case& c : cases) {
    std::string xml = xml_;
    // Only the first occurrence is replaced. The assert stops a case from silently testing nothing
    // if the fixture's XML stops containing the search text.
    const size_t at = xml.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.find;
    xml.replace(at, std::string(c.find).size(), c.replace);
    if (std::string(c.replace).empty()) {
      // Drop the matching closing tag only: the document no longer balances.
    }
    const std::vector<uint8_t> blob = WithXml(xml);
    AgileDescriptor d;
    const Status st = ParseAgileDescriptor(blob.data(), blob.size(), &d);
    EXPECT_EQ(st.code(), c.code) << c.replace << ": " << st.ToString();
  }
  // Cut anywhere, the descriptor is refused without reading past its end.
  for (size_t n = 0; n < blob_.size(); n += 7) {
    AgileDescriptor d;
    EXPECT_FALSE(ParseAgileDescriptor(blob_.data(), n, &d).ok()) << n;
  }
}

// Dropping the last character or changing its case must be refused with a permission error, so the
// password is neither trimmed nor case-folded.
TEST_F(AgileDescriptorTest, EveryPasswordUnitCounts) {
  AgileDescriptor d;
  ASSERT_TRUE(ParseAgileDescriptor(blob_.data(), blob_.size(), &d).ok());
  std::unique_ptr<PageCodec> codec;
  EXPECT_TRUE(AgileCodec::Open(d, 1, Password(u"password"), &codec).ok());
  EXPECT_TRUE(AgileCodec::Open(d, 1, Password(u"passwor"), &codec).IsPermission());
  EXPECT_TRUE(AgileCodec::Open(d, 1, Password(u"PASSWORD"), &codec).IsPermission());
}

// A new encrypted database: page 0 gets a key and descriptor, every other page goes
// through the pager with the codec, and the file opens again with the password alone.
TEST(AgileCreateTest, NewEncryptedFileReopensThroughThePager) {
  LOAD_CORPUS_OR_SKIP("jackcess/empty-templates/empty2016.accdb", plain);
  const size_t page_size = 4096;
  // Integer division drops any trailing partial page.
  const uint32_t pages = static_cast<uint32_t>(plain.size() / page_size);

  std::vector<uint8_t> page0(plain.begin(), plain.begin() + page_size);
  std::unique_ptr<PageCodec> codec;
  // The password mixes an en dash and CJK characters, so it contains UTF-16 units beyond ASCII.
  ASSERT_TRUE(SetUpAgileEncryption(page0.data(), page0.size(), u"Geheim – 秘密", &codec).ok());
  EXPECT_EQ(codec->Name(), "Agile AES-256/SHA512");
  HeaderSecrets secrets;
  ASSERT_TRUE(ReadHeaderSecrets(page0.data(), page0.size(), &secrets).ok());
  // A zero key would mean setup did not install a new database key.
  EXPECT_NE(secrets.database_key, 0u);
  // Everything but the key and the descriptor is left as it was.
  for (size_t k = 0; k < page_size; ++k) {
    // Skips the 4 key bytes and the descriptor area from its length field up to kDescriptorLimit.
    // Every other byte of page 0 must be unchanged.
    if ((k >= kDatabaseKeyOffset && k < kDatabaseKeyOffset + 4) ||
        (k >= kDescriptorLengthOffset && k < kDescriptorLimit)) {
      continue;
    }
    ASSERT_EQ(page0[k], plain[k]) << "page 0 byte " << k;
  }

  // The inner scope destroys the pager and file before the stored bytes are read back.
  std::unique_ptr<Env> env = NewMemEnv();
  {
    std::unique_ptr<File> file;
    ASSERT_TRUE(env->OpenFile("new.accdb", FileOptions{true, true}, &file).ok());
    std::unique_ptr<Pager> pager;
    ASSERT_TRUE(Pager::Open(std::move(file), page_size, true, &pager).ok());
    pager->SetCodec(std::move(codec));
    // Page 0 also goes through the codec. Codecs pass page 0 through unchanged, so the key and
    // descriptor stay readable in the stored file.
    ASSERT_TRUE(pager->WritePage(0, reinterpret_cast<const char*>(page0.data())).ok());
    for (uint32_t no = 1; no < pages; ++no) {
      ASSERT_TRUE(
          pager->WritePage(no, reinterpret_cast<const char*>(plain.data() + no * page_size)).ok());
    }
  }

  std::string stored;
  ASSERT_TRUE(ReadWholeFile(env.get(), "new.accdb", &stored).ok());
  ASSERT_EQ(stored.size(), plain.size());
  // Pages are really encrypted: page 2 no longer shows a table definition.
  EXPECT_NE(
      stored.compare(2 * page_size, 8, reinterpret_cast<const char*>(&plain[2 * page_size]), 8), 0);

  std::unique_ptr<PageCodec> wrong;
  // The same password without its last character must be refused as a permission error.
  EXPECT_TRUE(OpenCodec(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(),
                        std::u16string_view(u"Geheim – 秘"), &wrong)
                  .IsPermission());
  std::unique_ptr<PageCodec> reopened;
  // The password is reopened as UTF-8 where it was created as UTF-16, so this also checks that
  // both encodings derive the same key.
  const Status st = OpenCodec(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(),
                              std::string_view("Geheim – 秘密"), &reopened);
  ASSERT_TRUE(st.ok()) << st.ToString();

  std::unique_ptr<File> file;
  ASSERT_TRUE(env->OpenFile("new.accdb", FileOptions{}, &file).ok());
  std::unique_ptr<Pager> pager;
  ASSERT_TRUE(Pager::Open(std::move(file), page_size, false, &pager).ok());
  pager->SetCodec(std::move(reopened));
  std::vector<char> page(page_size);
  // Page 0 was already checked byte by byte above, so the loop starts at page 1.
  for (uint32_t no = 1; no < pages; ++no) {
    ASSERT_TRUE(pager->ReadPage(no, page.data()).ok());
    ASSERT_TRUE(std::equal(page.begin(), page.end(),
                           reinterpret_cast<const char*>(plain.data() + no * page_size)))
        << "page " << no;
  }
}

// An empty password is an invalid argument. The successful call at the next step writes a key into
// page0, which is why the repeated call on the same buffer is refused. The .mdb template cannot
// take an agile key at all.
TEST(AgileCreateTest, RefusesWhatCannotTakeANewKey) {
  LOAD_CORPUS_OR_SKIP("jackcess/empty-templates/empty2016.accdb", plain);
  std::vector<uint8_t> page0(plain.begin(), plain.begin() + 4096);
  std::unique_ptr<PageCodec> codec;
  EXPECT_EQ(SetUpAgileEncryption(page0.data(), page0.size(), u"", &codec).code(),
            StatusCode::kInvalidArgument);
  ASSERT_TRUE(SetUpAgileEncryption(page0.data(), page0.size(), u"x", &codec).ok());
  EXPECT_EQ(SetUpAgileEncryption(page0.data(), page0.size(), u"x", &codec).code(),
            StatusCode::kInvalidArgument);  // already encrypted

  LOAD_CORPUS_OR_SKIP("jackcess/empty-templates/empty.mdb", mdb);
  EXPECT_EQ(SetUpAgileEncryption(mdb.data(), 4096, u"x", &codec).code(),
            StatusCode::kInvalidArgument);
}

}  // namespace
}  // namespace jet::crypto
