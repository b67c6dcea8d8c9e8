// Copyright 2026 Harrowfen. All rights reserved.
//
// The import parses one INSERT per row, so parsing into a reused Statement must not touch
// the heap once its storage has grown. This binary counts every operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "sql/parser.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace jet::sql {
namespace {

TEST(AllocationTest, SteadyStateParsingAllocatesNothing) {
  const std::string statements[] = {
      "INSERT INTO `NewTable1` VALUES('Peter','NH','Zoë','Łódź','O''Brien','x','','5');",
      "INSERT INTO `NewTable1` VALUES('a','b','c','d','e','f','g','h');",
      "INSERT INTO `T` (a, b) VALUES(1.5, NULL)",
      "CREATE TABLE `NewTable1`(`Name` VARCHAR, `State` VARCHAR);",
      "SELECT * FROM `NewTable1`",
  };
  Statement st;
  for (const std::string& sql : statements) ASSERT_TRUE(Parse(sql, &st).ok()) << sql;

  const long before = g_allocations.load();
  int parsed = 0;
  for (int round = 0; round < 1000; ++round) {
    for (const std::string& sql : statements) parsed += Parse(sql, &st).ok() ? 1 : 0;
  }
  const long allocations = g_allocations.load() - before;
  EXPECT_EQ(parsed, 5000);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace jet::sql
