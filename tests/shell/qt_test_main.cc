// Copyright 2026 Harrowfen. All rights reserved.
//
// GoogleTest entry for tests that need a QCoreApplication (the secret store waits for its
// jobs in a local event loop). Test mode keeps any default-located file away from the
// user's own configuration.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
