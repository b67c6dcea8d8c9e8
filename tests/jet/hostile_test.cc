// Copyright 2026 Harrowfen. All rights reserved.
//
// Damaged and hostile files: copies of corpus databases, cut short or with structural
// bytes changed, must give a clean error (or readable data), never a crash, an
// out-of-bounds read (the sanitizer build checks) or an endless loop.

#include <gtest/gtest.h>

#include <random>

#include "jet/create.h"
#include "jet/database.h"
#include "jet/fault_env.h"
#include "jet/table_writer.h"
#include "test_util.h"

namespace jet {
namespace {

// Opens path and reads every row of every table, system tables included.
Status ReadEverything(Env* env, const std::string& path, int64_t* rows) {
  OpenOptions o;
  o.env = env;
  std::unique_ptr<Database> db;
  JET_RETURN_IF_ERROR(Database::Open(path, o, &db));
  *rows = 0;
  for (const auto& obj : db->objects()) {
    if (obj.type != kObjectTable) continue;
    std::shared_ptr<const TableDef> def;
    JET_RETURN_IF_ERROR(db->GetTableAt(static_cast<uint32_t>(obj.id) & 0xFFFFFF, obj.name, &def));
    std::unique_ptr<RowCursor> cursor;
    JET_RETURN_IF_ERROR(db->NewCursor(def, &cursor));
    while (cursor->Next()) ++*rows;
    JET_RETURN_IF_ERROR(cursor->status());
  }
  return Status::OK();
}

const char* kSamples[] = {
    "jackcess/V2000/testV2000.mdb",         "jackcess/V1997/test2V1997.mdb",
    "jackcess/V2007/test2V2007.accdb",      "jackcess/V2000/overflowTestV2000.mdb",
    "mdb-reader/data/V2016/longtext.accdb", "jackcess/V2000/testPromotionV2000.mdb",
};

void ExpectClean(const Status& s, const std::string& what) {
  if (s.ok()) return;
  EXPECT_FALSE(s.message().empty()) << what;
  EXPECT_NE(s.number(), 0) << what;
}

TEST(HostileFileTest, CorpusCopiesReadCompletely) {
  JET_REQUIRE_CORPUS();
  auto env = NewMemEnv();
  for (const char* rel : kSamples) {
    ASSERT_TRUE(WriteWholeFile(env.get(), "db", test::Slurp(test::CorpusDir() + "/" + rel)).ok());
    int64_t rows = 0;
    Status s = ReadEverything(env.get(), "db", &rows);
    EXPECT_TRUE(s.ok()) << rel << ": " << s.ToString();
    EXPECT_GT(rows, 0) << rel;
  }
}

TEST(HostileFileTest, TruncatedFilesFailCleanly) {
  JET_REQUIRE_CORPUS();
  auto env = NewMemEnv();
  for (const char* rel : kSamples) {
    std::string bytes = test::Slurp(test::CorpusDir() + "/" + rel);
    for (size_t cut : {size_t{0}, size_t{10}, size_t{100}, size_t{2047}, size_t{2048}, size_t{4095},
                       size_t{4096}, size_t{8192}, size_t{3 * 4096 + 17}, bytes.size() / 2,
                       bytes.size() - 4096, bytes.size() - 1}) {
      if (cut > bytes.size()) continue;
      ASSERT_TRUE(WriteWholeFile(env.get(), "db", bytes.substr(0, cut)).ok());
      int64_t rows = 0;
      Status s = ReadEverything(env.get(), "db", &rows);
      ExpectClean(s, std::string(rel) + " cut at " + std::to_string(cut));
      if (cut < 4096) {
        EXPECT_FALSE(s.ok()) << rel << " cut at " << cut;
      }
    }
  }
}

TEST(HostileFileTest, DamagedStructuresFailCleanly) {
  JET_REQUIRE_CORPUS();
  auto env = NewMemEnv();
  std::mt19937 rng(20260214);
  int failures = 0, survivals = 0;
  for (const char* rel : kSamples) {
    const std::string bytes = test::Slurp(test::CorpusDir() + "/" + rel);
    const size_t page_size = bytes[0x14] == 0 ? 2048 : 4096;
    const size_t pages = bytes.size() / page_size;
    for (size_t page = 0; page < pages && page < 40; ++page) {
      // Page headers, slot tables, the ends of pages (row trailers, null masks and
      // long-value headers) and random spots.
      std::vector<size_t> spots = {0,
                                   1,
                                   2,
                                   4,
                                   5,
                                   6,
                                   8,
                                   9,
                                   12,
                                   13,
                                   14,
                                   15,
                                   16,
                                   17,
                                   page_size - 1,
                                   page_size - 2,
                                   page_size - 3,
                                   page_size - 5};
      for (int k = 0; k < 4; ++k) spots.push_back(rng() % page_size);
      for (size_t off : spots) {
        std::string copy = bytes;
        size_t at = page * page_size + off;
        uint8_t value = static_cast<uint8_t>(rng());
        if (value == static_cast<uint8_t>(copy[at])) value ^= 0xFF;
        copy[at] = static_cast<char>(value);
        ASSERT_TRUE(WriteWholeFile(env.get(), "db", copy).ok());
        int64_t rows = 0;
        Status s = ReadEverything(env.get(), "db", &rows);
        ExpectClean(s, std::string(rel) + " byte " + std::to_string(at));
        (s.ok() ? survivals : failures)++;
      }
    }
  }
  // Both outcomes occur: many bytes are data, many are structure.
  EXPECT_GT(failures, 0);
  EXPECT_GT(survivals, 0);
}

TEST(HostileFileTest, ChainsThatLoopAreCut) {
  JET_REQUIRE_CORPUS();
  // Point the catalogue's TDEF continuation at itself.
  std::string bytes = test::Slurp(test::CorpusDir() + "/jackcess/V2000/testV2000.mdb");
  bytes[2 * 4096 + 4] = 2;
  auto env = NewMemEnv();
  ASSERT_TRUE(WriteWholeFile(env.get(), "db", bytes).ok());
  int64_t rows = 0;
  Status s = ReadEverything(env.get(), "db", &rows);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
  EXPECT_NE(s.message().find("page 2"), std::string::npos) << s.message();
}

// Memo values whose stored rows are one ring of tiny links, shared by every row, each value
// claiming as many bytes as the file holds. Read naively, every row walks the ring for the
// whole file's length (minutes for a file of a few hundred KB); it must end in Corruption.
TEST(HostileFileTest, LongValuesLoopingOverSharedRowsAreRefused) {
  auto env = NewMemEnv();
  NewDatabaseOptions create;
  create.env = env.get();
  ASSERT_TRUE(CreateDatabase("db.mdb", create).ok());
  {
    OpenOptions o;
    o.env = env.get();
    o.read_only = false;
    std::unique_ptr<Database> db;
    ASSERT_TRUE(Database::Open("db.mdb", o, &db).ok());
    NewTable design;
    design.name = "T";
    design.columns = {{"Notes", ColumnType::kMemo}};
    ASSERT_TRUE(CreateTable(db.get(), design).ok());
    std::unique_ptr<TableWriter> w;
    ASSERT_TRUE(TableWriter::Open(db.get(), "T", &w).ok());
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(w->InsertText({std::string(150, 'x') + std::to_string(i)}).ok());
    }
  }
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(env.get(), "db.mdb", &bytes).ok());
  const size_t kPage = 4096;
  auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };

  // The rows' long-value headers: a single stored row each (0x40), 150 to 320 bytes long.
  std::vector<size_t> headers;
  for (size_t at = 0; at + 12 <= bytes.size(); ++at) {
    const uint32_t length = u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16;
    if (u8(at + 3) == 0x40 && length >= 150 && length <= 320 &&
        bytes.compare(at + 8, 4, std::string(4, '\0')) == 0) {
      headers.push_back(at);
    }
  }
  ASSERT_EQ(headers.size(), 50u);
  const uint32_t ring_page =
      u8(headers[0] + 5) | u8(headers[0] + 6) << 8 | u8(headers[0] + 7) << 16;
  ASSERT_GT(ring_page, 0u);

  // That page becomes a ring of 200 rows of one pointer and one byte each.
  std::string page(kPage, '\0');
  page[0] = page[1] = 1;
  page.replace(4, 4, "LVAL");
  const int kRing = 200;
  page[12] = static_cast<char>(kRing);
  for (int r = 0; r < kRing; ++r) {
    const size_t start = kPage - 5 * (r + 1);
    page[14 + 2 * r] = static_cast<char>(start & 0xFF);
    page[15 + 2 * r] = static_cast<char>(start >> 8);
    page[start] = static_cast<char>((r + 1) % kRing);
    for (int i = 0; i < 3; ++i) page[start + 1 + i] = static_cast<char>(ring_page >> (8 * i));
    page[start + 4] = 'z';
  }
  bytes.replace(ring_page * kPage, kPage, page);
  // Every value: a chain (kind 0) as long as the file, starting at the ring's first row.
  for (size_t at : headers) {
    put(at, static_cast<uint32_t>(bytes.size() - 1), 4);
    put(at + 4, ring_page << 8, 4);
  }

  ASSERT_TRUE(WriteWholeFile(env.get(), "db.mdb", bytes).ok());
  int64_t rows = 0;
  const Status s = ReadEverything(env.get(), "db.mdb", &rows);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
  EXPECT_NE(s.message().find("more stored bytes than the file holds"), std::string::npos)
      << s.message();
}

TEST(HostileFileTest, ReadErrorsAreReported) {
  JET_REQUIRE_CORPUS();
  auto mem = NewMemEnv();
  ASSERT_TRUE(WriteWholeFile(mem.get(), "db",
                             test::Slurp(test::CorpusDir() + "/jackcess/V2000/testV2000.mdb"))
                  .ok());
  FaultInjectionEnv env(mem.get());
  for (int n = 1; n <= 40; ++n) {
    env.FailReadAt(n);
    int64_t rows = 0;
    Status s = ReadEverything(&env, "db", &rows);
    env.FailReadAt(0);
    if (s.ok()) break;  // past the last read
    EXPECT_EQ(s.code(), StatusCode::kIOError) << "read " << n << ": " << s.ToString();
  }
}

}  // namespace
}  // namespace jet
