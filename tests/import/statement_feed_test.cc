// Copyright 2026 Harrowfen. All rights reserved.

#include "import/statement_feed.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "import/split_fields.h"
#include "import/statements.h"

namespace tq {
namespace {

// Lines of every shape the run meets: empty ones, quotes, fewer and more fields than the
// table has columns, non-Latin text.
QString Text(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i) {
    switch (i % 7) {
      case 0:
        text += QStringLiteral("%1, plain, row").arg(i);
        break;
      case 1:
        break;  // an empty line
      case 2:
        text += QStringLiteral("%1, it's \"quoted\", Zürich 中文").arg(i);
        break;
      case 3:
        text += QString::number(i);
        break;
      default:
        text += QStringLiteral("%1, a, b, c, d, e").arg(i);
        break;
    }
    text += QLatin1Char('\n');
  }
  return text;
}

// What the run sent before the feed: one statement per non-empty line, built in place.
std::vector<std::string> Expected(const TextLines& lines, qsizetype first) {
  std::vector<std::string> out;
  QList<QStringView> fields;
  for (qsizetype j = first; j < lines.size(); ++j) {
    if (lines[j].isEmpty()) continue;
    SplitFields(lines[j], QStringLiteral(", "), &fields);
    out.push_back(BuildInsertStatement(QStringLiteral("Big Table"), fields, 3).toStdString());
  }
  return out;
}

TEST(StatementFeedTest, GivesEveryNonEmptyLinesStatementInLineOrder) {
  const int batch = static_cast<int>(StatementFeed::kBatch);
  const struct {
    int lines;
    qsizetype first;
  } kCases[] = {{0, 0},         {1, 1},         {1, 0},         {batch, 0},          {batch + 1, 1},
                {batch + 1, 0}, {batch * 3, 1}, {batch * 9 + 5, 0}, {batch * 40 + 3, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines from " << c.first);
    const TextLines lines = TextLines::FromText(Text(c.lines));
    const std::vector<std::string> expected = Expected(lines, c.first);
    StatementFeed feed(lines, c.first, QStringLiteral(", "), QStringLiteral("Big Table"), 3);
    EXPECT_EQ(feed.threaded(), lines.size() - c.first > batch);
    std::vector<std::string> got;
    while (const std::string* statement = feed.Next()) got.push_back(*statement);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "statement " << i;
    EXPECT_EQ(feed.Next(), nullptr);  // and stays at the end
  }
}

TEST(StatementFeedTest, AFeedLeftEarlyStopsItsBuilder) {
  // A cancelled run drops the feed after a few rows, or before the first.
  const TextLines lines = TextLines::FromText(Text(100000));
  for (int taken : {0, 1, 700}) {
    StatementFeed feed(lines, 1, QStringLiteral(", "), QStringLiteral("T"), 3);
    ASSERT_TRUE(feed.threaded());
    for (int i = 0; i < taken; ++i) ASSERT_NE(feed.Next(), nullptr);
  }
}

}  // namespace
}  // namespace tq
