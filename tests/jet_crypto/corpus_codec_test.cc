// Copyright 2026 Harrowfen. All rights reserved.
//
// Every encrypted database of the corpus, through OpenCodec: the right password opens
// it, wrong and missing ones are refused, every page decodes to a plausible page and
// encodes back to the stored bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "crypto/header_secrets.h"
#include "crypto/open_codec.h"

namespace jet::crypto {
namespace {

// One encrypted corpus file, together with the codec name Name() must report and a plain file of
// the same generation used to compare page 2.
struct EncryptedFile {
  const char* rel;
  // An empty password is still passed to OpenCodec. WrongOrMissingPasswordIsRefused skips these
  // entries.
  const char* password;  // empty: the file has none
  const char* codec;
  size_t page_size;
  const char* plain_reference;  // an unencrypted file of the same generation
};

// Entries with codec "none" are password protected without encrypted pages.
// RememberedPagesNeverHideOtherWrites skips them.
const EncryptedFile kEncryptedFiles[] = {
    {"jackcess-encrypt/db-enc.mdb", "", "Jet RC4", 4096,
     "mdb-reader/password/data/V2000_no-password.mdb"},
    {"jackcess-encrypt/db97-enc.mdb", "", "Jet RC4", 2048, "mdb-reader/data/V1997/test.mdb"},
    {"jackcess-encrypt/db2007-oldenc.accdb", "Test123", "RC4 CryptoAPI 40-bit", 4096,
     "jackcess/empty-templates/empty2007.accdb"},
    {"mdb-reader/encryption/data/office-agile-4.2.accdb", "password", "RC4 CryptoAPI 128-bit", 4096,
     "jackcess/empty-templates/empty2010.accdb"},
    {"mdb-reader/password/data/V2010_with-password.accdb", "password", "Agile AES-256/SHA512", 4096,
     "jackcess/empty-templates/empty2010.accdb"},
    {"mdb-reader/password/data/V2000_with-password.mdb", "password", "none", 4096,
     "mdb-reader/password/data/V2000_no-password.mdb"},
};

class EncryptedCorpusTest : public ::testing::TestWithParam<EncryptedFile> {};

bool AllZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

// Byte ranges of MSysObjects' definition (page 2) that are the same in every file of a
// generation: page type, the TDEF constant, table type, column and index counts.
std::vector<std::pair<size_t, size_t>> CatalogueInvariants(size_t page_size) {
  // A page size of 2048 selects the Jet 3 ranges. Any other size uses the 4096-byte layout. All
  // ranges are half-open [from, to).
  if (page_size == 2048) return {{0x00, 0x04}, {0x14, 0x2C}};  // Jet 3
  return {{0x00, 0x02}, {0x0C, 0x10}, {0x28, 0x40}};
}

TEST_P(EncryptedCorpusTest, RightPasswordDecodesEveryPageAndEncodesItBack) {
  const EncryptedFile& f = GetParam();
  LOAD_CORPUS_OR_SKIP(f.rel, file);
  // The file must consist of whole pages.
  ASSERT_EQ(file.size() % f.page_size, 0u);

  std::unique_ptr<PageCodec> codec;
  const Status st = OpenCodec(file.data(), file.size(), std::string_view(f.password), &codec);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(codec->Name(), f.codec);

  const size_t pages = file.size() / f.page_size;
  size_t data_pages = 0, tdef_pages = 0, index_pages = 0, unwritten = 0;
  // Page 0 is checked separately below, so the loop starts at page 1.
  for (uint32_t no = 1; no < pages; ++no) {
    const uint8_t* stored = file.data() + no * f.page_size;
    // Space the file never wrote is zeros on disk and was never encrypted.
    if (AllZero(stored, f.page_size)) {
      ++unwritten;
      continue;
    }
    std::vector<uint8_t> page(stored, stored + f.page_size);
    ASSERT_TRUE(codec->Decode(no, Chars(page), page.size()).ok());
    const uint8_t type = page[0];
    // A wrong key would almost never leave page[0] on one of these type codes with page[1] equal
    // to 0x01. This makes the check a cheap test that decoding really worked.
    EXPECT_TRUE(type == 0x01 || type == 0x02 || type == 0x03 || type == 0x04 || type == 0x05 ||
                type == 0x08 || type == 0x09)
        << f.rel << " page " << no << " type " << int{type};
    EXPECT_EQ(page[1], 0x01) << f.rel << " page " << no;
    // The booleans add as 0 or 1.
    data_pages += type == 0x01;
    tdef_pages += type == 0x02;
    index_pages += type == 0x03 || type == 0x04;

    // Encoding in place must reproduce the stored bytes exactly, so for a given page number the
    // codec's output depends only on the plain bytes.
    ASSERT_TRUE(codec->Encode(no, Chars(page), Chars(page), page.size()).ok());
    EXPECT_TRUE(std::equal(page.begin(), page.end(), stored)) << f.rel << " page " << no;
  }
  EXPECT_GT(data_pages, 0u);
  EXPECT_GT(tdef_pages, 0u);
  EXPECT_GT(index_pages, 0u);
  // For example, 500 pages allow at most 49 all-zero pages, because the limit is strict against
  // 500 / 10 = 50.
  EXPECT_LT(unwritten, pages / 10) << f.rel;

  // Page 0 passes through untouched.
  std::vector<uint8_t> page0(file.begin(), file.begin() + f.page_size);
  ASSERT_TRUE(codec->Decode(0, Chars(page0), page0.size()).ok());
  ASSERT_TRUE(codec->Encode(0, Chars(page0), Chars(page0), page0.size()).ok());
  EXPECT_TRUE(std::equal(page0.begin(), page0.end(), file.begin()));
}

TEST_P(EncryptedCorpusTest, CatalogueDefinitionMatchesAnUnencryptedFile) {
  const EncryptedFile& f = GetParam();
  LOAD_CORPUS_OR_SKIP(f.rel, file);
  LOAD_CORPUS_OR_SKIP(f.plain_reference, plain);
  std::unique_ptr<PageCodec> codec;
  ASSERT_TRUE(OpenCodec(file.data(), file.size(), std::string_view(f.password), &codec).ok());
  // Page 2 is decoded as a copy, so the loaded file stays as stored.
  std::vector<uint8_t> page(file.begin() + 2 * f.page_size, file.begin() + 3 * f.page_size);
  ASSERT_TRUE(codec->Decode(2, Chars(page), page.size()).ok());
  const uint8_t* reference = plain.data() + 2 * f.page_size;
  EXPECT_EQ(page[0], 0x02);
  for (const auto& [from, to] : CatalogueInvariants(f.page_size)) {
    for (size_t k = from; k < to; ++k) {
      EXPECT_EQ(page[k], reference[k]) << f.rel << " page 2 byte " << k;
    }
  }
}

TEST_P(EncryptedCorpusTest, WrongOrMissingPasswordIsRefused) {
  const EncryptedFile& f = GetParam();
  // Files without a password have no wrong password to refuse.
  if (*f.password == '\0') GTEST_SKIP() << f.rel << " needs no password";
  LOAD_CORPUS_OR_SKIP(f.rel, file);
  std::unique_ptr<PageCodec> codec;
  // These are near misses: a case change, an added digit, another file's password and an unrelated
  // word.
  for (const char* wrong : {"Password", "password1", "Test1234", "wrong"}) {
    const Status st = OpenCodec(file.data(), file.size(), std::string_view(wrong), &codec);
    EXPECT_TRUE(st.IsPermission()) << f.rel << " with " << wrong << ": " << st.ToString();
    EXPECT_EQ(st.number(), 3031);
    // The same pointer is reused across iterations, so each failed OpenCodec must leave it null
    // itself.
    EXPECT_EQ(codec, nullptr);
  }
  // An empty UTF-16 view means no password was given. The message must say so rather than report a
  // wrong password.
  const Status missing = OpenCodec(file.data(), file.size(), std::u16string_view(), &codec);
  EXPECT_TRUE(missing.IsPermission());
  EXPECT_NE(missing.message().find("protected by a password"), std::string::npos)
      << missing.message();
}

INSTANTIATE_TEST_SUITE_P(Corpus, EncryptedCorpusTest, ::testing::ValuesIn(kEncryptedFiles),
                         [](const ::testing::TestParamInfo<EncryptedFile>& info) {
                           std::string name = info.param.rel;
                           // If there is no '/', rfind returns npos and npos + 1 wraps to 0, so
                           // the whole name is kept. For example, "db2007-oldenc.accdb" becomes
                           // "db2007_oldenc_accdb" after the replacement below.
                           name = name.substr(name.rfind('/') + 1);
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

TEST(OpenCodecTest, FilesWithoutEncryptionGetTheIdentityCodec) {
  for (const char* rel :
       {"jackcess/empty-templates/empty.mdb", "jackcess/empty-templates/empty2007.accdb",
        "jackcess/empty-templates/empty2019.accdb", "mdb-reader/data/V1997/test.mdb"}) {
    std::vector<uint8_t> file;
    // Absent files are skipped one by one instead of skipping the whole test.
    if (!testing::LoadCorpusFile(rel, &file)) continue;
    std::unique_ptr<PageCodec> codec;
    const Status st = OpenCodec(file.data(), file.size(), std::string_view("anything"), &codec);
    ASSERT_TRUE(st.ok()) << rel << ": " << st.ToString();
    // Any password is accepted, and the codec must be the identity.
    EXPECT_TRUE(codec->IsIdentity()) << rel;
  }
}

TEST(OpenCodecTest, NonStandardAesIsRefusedByName) {
  LOAD_CORPUS_OR_SKIP("jackcess-encrypt/db-nonstandard.accdb", file);
  std::unique_ptr<PageCodec> codec;
  const Status st = OpenCodec(file.data(), file.size(), std::string_view("password"), &codec);
  EXPECT_TRUE(st.IsNotSupported()) << st.ToString();
  EXPECT_NE(st.message().find("non-standard AES"), std::string::npos) << st.message();
}

TEST(OpenCodecTest, Utf8AndUtf16PasswordsAgree) {
  LOAD_CORPUS_OR_SKIP("jackcess-encrypt/db2007-oldenc.accdb", file);
  std::unique_ptr<PageCodec> codec;
  // The same file opened elsewhere with a UTF-8 password also opens with the UTF-16 form.
  EXPECT_TRUE(OpenCodec(file.data(), file.size(), std::u16string_view(u"Test123"), &codec).ok());
  // Not UTF-8 at all: refused as an argument, not as a wrong password.
  EXPECT_EQ(OpenCodec(file.data(), file.size(), std::string_view("Test\xFF"), &codec).code(),
            StatusCode::kInvalidArgument);
}

TEST(OpenCodecTest, ShortOrForeignHeaderPagesAreRefused) {
  LOAD_CORPUS_OR_SKIP("jackcess-encrypt/db2007-oldenc.accdb", file);
  std::unique_ptr<PageCodec> codec;
  // Half of a 4096-byte header page must not be enough to open the file.
  EXPECT_FALSE(OpenCodec(file.data(), 2048, std::string_view("Test123"), &codec).ok());
  std::vector<uint8_t> junk(4096, 0x5A);
  // A page filled with 0x5A has no recognisable header, so it is corruption rather than a password
  // problem.
  EXPECT_TRUE(OpenCodec(junk.data(), junk.size(), std::string_view(""), &codec).IsCorruption());
}

// Codecs remember the last stored and plain form of recent pages. What another program
// wrote in between must still decode to its own content, never to the remembered one.
TEST(OpenCodecTest, RememberedPagesNeverHideOtherWrites) {
  // Two independent codecs on the same file stand for two programs. Each encodes a different plain
  // page 7, and ours must decode the other's output to b, not to the a it encoded last. It must
  // then still decode its own output back to a.
  for (const EncryptedFile& f : kEncryptedFiles) {
    // Files without a cipher have nothing to remember.
    if (std::string_view(f.codec) == "none") continue;
    std::vector<uint8_t> file;
    if (!testing::LoadCorpusFile(f.rel, &file)) continue;
    std::unique_ptr<PageCodec> ours, theirs;
    ASSERT_TRUE(OpenCodec(file.data(), file.size(), std::string_view(f.password), &ours).ok());
    ASSERT_TRUE(OpenCodec(file.data(), file.size(), std::string_view(f.password), &theirs).ok());
    const uint32_t page = 7;
    std::vector<uint8_t> a(f.page_size, 0xA1), b(f.page_size, 0xA1), stored_a(f.page_size),
        stored_b(f.page_size);
    b[0] = 0xB2;  // one byte apart
    ASSERT_TRUE(ours->Encode(page, Chars(a), Chars(stored_a), f.page_size).ok());
    ASSERT_TRUE(theirs->Encode(page, Chars(b), Chars(stored_b), f.page_size).ok());
    std::vector<uint8_t> read = stored_b;
    ASSERT_TRUE(ours->Decode(page, Chars(read), read.size()).ok());
    EXPECT_EQ(read, b) << f.rel;
    read = stored_a;
    ASSERT_TRUE(ours->Decode(page, Chars(read), read.size()).ok());
    EXPECT_EQ(read, a) << f.rel;
    // The same plain page under another page number is other bytes.
    std::vector<uint8_t> other(f.page_size);
    // Moving the same plain page to page 71 must give different stored bytes, so the page number
    // takes part in encryption.
    ASSERT_TRUE(ours->Encode(page + 64, Chars(a), Chars(other), f.page_size).ok());
    EXPECT_NE(other, stored_a) << f.rel;
  }
}

}  // namespace
}  // namespace jet::crypto
