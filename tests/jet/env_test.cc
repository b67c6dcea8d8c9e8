// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/env.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/pager.h"
#include "jet/fault_env.h"

namespace jet {
namespace {

std::unique_ptr<File> OpenRw(Env* env, const std::string& path) {
  std::unique_ptr<File> f;
  FileOptions o;
  o.writable = true;
  o.create = true;
  EXPECT_TRUE(env->OpenFile(path, o, &f).ok());
  return f;
}

std::string ReadAll(File* f) {
  uint64_t size = 0;
  EXPECT_TRUE(f->Size(&size).ok());
  std::string s(size, '\0');
  size_t got = 0;
  EXPECT_TRUE(f->Read(0, size, s.data(), &got).ok());
  s.resize(got);
  return s;
}

// The same contract for the memory and the POSIX environment.
void ExerciseFile(Env* env, const std::string& path) {
  auto f = OpenRw(env, path);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Write(0, "hello").ok());
  ASSERT_TRUE(f->Write(8, "world").ok());  // a gap reads back as zeros
  EXPECT_EQ(ReadAll(f.get()), std::string("hello\0\0\0world", 13));
  char buf[10];
  size_t got = 0;
  ASSERT_TRUE(f->Read(10, 10, buf, &got).ok());
  EXPECT_EQ(got, 3u);  // short only at end of file
  ASSERT_TRUE(f->Truncate(4).ok());
  EXPECT_EQ(ReadAll(f.get()), "hell");
  ASSERT_TRUE(f->Truncate(6).ok());
  EXPECT_EQ(ReadAll(f.get()), std::string("hell\0\0", 6));
  EXPECT_TRUE(f->Sync().ok());
  EXPECT_TRUE(f->Lock(true).ok());
  EXPECT_TRUE(f->Unlock().ok());
  EXPECT_TRUE(env->FileExists(path));
  f.reset();
  EXPECT_TRUE(env->DeleteFile(path).ok());
  EXPECT_FALSE(env->FileExists(path));
  std::unique_ptr<File> none;
  EXPECT_TRUE(env->OpenFile(path, FileOptions(), &none).IsNotFound());
}

TEST(EnvTest, MemoryEnv) {
  auto env = NewMemEnv();
  ExerciseFile(env.get(), "/db/a.mdb");
}

TEST(EnvTest, PosixEnv) {
  auto dir = std::filesystem::temp_directory_path() / "jet_env_test";
  std::filesystem::create_directories(dir);
  ExerciseFile(Env::Default(), (dir / "a.mdb").string());
  std::filesystem::remove_all(dir);
}

TEST(EnvTest, ExclusiveLockConflicts) {
  auto env = NewMemEnv();
  auto a = OpenRw(env.get(), "x");
  auto b = OpenRw(env.get(), "x");
  ASSERT_TRUE(a->Lock(true).ok());
  Status s = b->Lock(false);
  EXPECT_EQ(s.code(), StatusCode::kLocked);
  ASSERT_TRUE(a->Unlock().ok());
  EXPECT_TRUE(b->Lock(false).ok());
}

TEST(FaultEnvTest, FailsChosenReadsAndWrites) {
  auto mem = NewMemEnv();
  FaultInjectionEnv env(mem.get());
  auto f = OpenRw(&env, "f");
  env.FailWriteAt(2);
  EXPECT_TRUE(f->Write(0, "a").ok());
  EXPECT_FALSE(f->Write(1, "b").ok());
  EXPECT_TRUE(f->Write(1, "c").ok());
  env.FailReadAt(1);
  char c;
  size_t got;
  EXPECT_FALSE(f->Read(0, 1, &c, &got).ok());
  EXPECT_TRUE(f->Read(0, 1, &c, &got).ok());
}

TEST(FaultEnvTest, TornWriteKeepsAPrefix) {
  auto mem = NewMemEnv();
  FaultInjectionEnv env(mem.get());
  auto f = OpenRw(&env, "f");
  env.TearWriteAt(1, 3);
  EXPECT_FALSE(f->Write(0, "abcdef").ok());
  EXPECT_EQ(ReadAll(f.get()), "abc");
}

TEST(FaultEnvTest, DropUnsyncedDataRestoresTheSyncedState) {
  auto mem = NewMemEnv();
  FaultInjectionEnv env(mem.get());
  auto f = OpenRw(&env, "f");
  ASSERT_TRUE(f->Write(0, "synced").ok());
  ASSERT_TRUE(f->Sync().ok());
  ASSERT_TRUE(f->Write(2, "XX").ok());
  ASSERT_TRUE(f->Write(6, "tail").ok());
  ASSERT_TRUE(env.DropUnsyncedData().ok());
  EXPECT_EQ(ReadAll(f.get()), "synced");
}

TEST(PagerTest, BoundsAndAppend) {
  auto env = NewMemEnv();
  auto f = OpenRw(env.get(), "p");
  ASSERT_TRUE(f->Write(0, std::string(4096 + 100, 'a')).ok());  // one page + a torn tail
  std::unique_ptr<Pager> pager;
  ASSERT_TRUE(Pager::Open(std::move(f), 4096, true, &pager).ok());
  EXPECT_EQ(pager->page_count(), 1u);
  std::string buf(4096, '\0');
  EXPECT_TRUE(pager->ReadPage(0, buf.data()).ok());
  Status s = pager->ReadPage(1, buf.data());
  EXPECT_TRUE(s.IsCorruption());
  EXPECT_NE(s.message().find("page 1"), std::string::npos);
  uint32_t page = 0;
  std::string fresh(4096, 'b');
  ASSERT_TRUE(pager->AppendPage(fresh.data(), &page).ok());
  EXPECT_EQ(page, 1u);
  ASSERT_TRUE(pager->ReadPage(1, buf.data()).ok());
  EXPECT_EQ(buf, fresh);
  EXPECT_FALSE(pager->WritePage(5, fresh.data()).ok());  // no holes
}

// A codec that flips every byte, standing in for page encryption.
class FlipCodec : public PageCodec {
 public:
  Status Decode(uint32_t, char* d, size_t n) override {
    for (size_t k = 0; k < n; ++k) d[k] = static_cast<char>(~d[k]);
    return Status::OK();
  }
  Status Encode(uint32_t, const char* in, char* out, size_t n) override {
    for (size_t k = 0; k < n; ++k) out[k] = static_cast<char>(~in[k]);
    return Status::OK();
  }
};

TEST(PagerTest, CodecCoversEveryPageButTheHeader) {
  auto env = NewMemEnv();
  auto f = OpenRw(env.get(), "p");
  std::unique_ptr<Pager> pager;
  ASSERT_TRUE(Pager::Open(std::move(f), 2048, true, &pager).ok());
  pager->SetCodec(std::make_unique<FlipCodec>());
  std::string zero(2048, '\0');
  uint32_t page;
  ASSERT_TRUE(pager->AppendPage(zero.data(), &page).ok());
  ASSERT_TRUE(pager->AppendPage(zero.data(), &page).ok());
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(env.get(), "p", &raw).ok());
  EXPECT_EQ(raw.substr(0, 2048), zero);
  EXPECT_EQ(raw.substr(2048), std::string(2048, '\xff'));
  std::string back(2048, 'x');
  ASSERT_TRUE(pager->ReadPage(1, back.data()).ok());
  EXPECT_EQ(back, zero);
}

}  // namespace
}  // namespace jet
