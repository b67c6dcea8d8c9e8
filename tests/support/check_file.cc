// Copyright 2026 Harrowfen. All rights reserved.

#include "check_file.h"

#include "jet/check.h"

namespace tq::test {

namespace {

::testing::AssertionResult Check(const std::string& path, const jet::CheckOptions& options) {
  // CheckFile fills the report; a non-ok status means the check itself could not run, which is
  // reported before the report is looked at.
  jet::CheckReport report;
  jet::Status s = jet::CheckFile(path, options, &report);
  if (!s.ok()) {
    return ::testing::AssertionFailure() << path << " could not be checked: " << s.ToString();
  }
  // Only the first fault and the page it was found on go into the failure message.
  if (!report.ok()) {
    return ::testing::AssertionFailure() << path << " breaks the file structure on page "
                                         << report.fault_page << ": " << report.fault;
  }
  // Notes in report.unchecked are added to the success message one per line and never turn it into
  // a failure.
  auto result = ::testing::AssertionSuccess() << path << " holds (" << report.Summary() << ")";
  for (const auto& note : report.unchecked) result << "\n  not fully checked: " << note;
  return result;
}

}  // namespace

::testing::AssertionResult CheckFile(const std::string& path, const std::string& password) {
  // Every option except the password keeps its default; an empty password is passed through as it
  // is.
  jet::CheckOptions options;
  options.password = password;
  return Check(path, options);
}

::testing::AssertionResult CheckFileAfterCrash(const std::string& path,
                                               const std::string& password) {
  jet::CheckOptions options;
  options.password = password;
  // This flag is the only difference from CheckFile.
  options.allow_interrupted_insert = true;
  return Check(path, options);
}

}  // namespace tq::test
