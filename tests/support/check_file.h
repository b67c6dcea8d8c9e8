// Copyright 2026 Harrowfen. All rights reserved.
//
// CheckFile: the engine's structural check as a GoogleTest assertion, so every test that
// writes a database can assert that the file still holds together.
//
//   EXPECT_TRUE(tq::test::CheckFile(copy_path));
//   EXPECT_TRUE(tq::test::CheckFile(copy_path, "secret"));
//
// Fails with the first fault and its page, or with the reason the file could not be
// checked at all. Parts the check could not cover (sort orders without key tables) do
// not fail it; they are listed in the success message.

#ifndef TABLOQUILL_TESTS_SUPPORT_CHECK_FILE_H_
#define TABLOQUILL_TESTS_SUPPORT_CHECK_FILE_H_

#include <gtest/gtest.h>

#include <string>

namespace tq::test {

::testing::AssertionResult CheckFile(const std::string& path, const std::string& password = "");

// The same for a file whose writer was killed: the one insert under way per table (stored
// but not yet counted or fully indexed) is let pass; every other rule holds.
::testing::AssertionResult CheckFileAfterCrash(const std::string& path,
                                               const std::string& password = "");

}  // namespace tq::test

#endif  // TABLOQUILL_TESTS_SUPPORT_CHECK_FILE_H_
