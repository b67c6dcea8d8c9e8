// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/status.h"

#include <gtest/gtest.h>

namespace jet {
namespace {

TEST(StatusTest, OkCarriesNothing) {
  Status s;
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.number(), 0);
  EXPECT_EQ(s.ToString(), "OK");
}

TEST(StatusTest, ErrorKeepsNumberAndTextAcrossCopies) {
  Status s = Status::Permission("The password is not valid for this database.");
  // Only the copy is checked from here on, so the kind, the number and the message must all be
  // carried over by copying.
  Status copy = s;
  EXPECT_FALSE(copy.ok());
  EXPECT_TRUE(copy.IsPermission());
  EXPECT_EQ(copy.number(), 3031);
  // An error's text is its message followed by its number in parentheses.
  EXPECT_EQ(copy.ToString(), "The password is not valid for this database. (error 3031)");
}

}  // namespace
}  // namespace jet
