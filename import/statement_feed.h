// Copyright 2026 Harrowfen. All rights reserved.
//
// StatementFeed: the INSERT statements of one file's lines, in line order, as UTF-8 (the
// form the engine reads), built ahead of the thread that sends them.
//
// Splitting lines and writing statement texts is a third of an import's work and depends
// on nothing the database does, so a second thread does it while the first sends. The
// statements are exactly those SplitFields and BuildInsertStatementUtf8 give line by line
// (BuildInsertStatement's texts in UTF-8); empty lines give none. A file of at most kBatch lines is built at once, on the caller's
// thread.
//
//   StatementFeed feed(lines, first, separator, table, columns);
//   while (const std::string* statement = feed.Next()) connection.ExecuteUtf8(*statement);
//
// The feed reads `lines` until it is destroyed: the caller keeps them alive and unchanged.
// Destroying the feed early (a cancelled run) stops the builder and waits for it.

#ifndef TABLOQUILL_IMPORT_STATEMENT_FEED_H_
#define TABLOQUILL_IMPORT_STATEMENT_FEED_H_

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "import/text_lines.h"

namespace tq {

class StatementFeed {
 public:
  // Statements handed over between the threads at a time.
  static constexpr std::size_t kBatch = 256;

  StatementFeed(const TextLines& lines, qsizetype firstLine, const QString& separator,
                const QString& tableName, qsizetype columnCount);
  ~StatementFeed();

  StatementFeed(const StatementFeed&) = delete;
  StatementFeed& operator=(const StatementFeed&) = delete;

  // The next statement, valid until the following call; nullptr after the last one.
  const std::string* Next();

  // Whether a second thread builds the statements (false for short files).
  bool threaded() const { return builder_.joinable(); }

 private:
  struct Batch {
    std::vector<std::string> statements;  // kept between uses: their buffers are reused
    std::size_t count = 0;
  };

  // Fills `batch` from line next_line_ on; false when no line was left.
  bool Fill(Batch* batch);
  void BuildAll();

  const TextLines& lines_;
  const QString separator_;
  const QString table_;
  const qsizetype columns_;
  qsizetype next_line_;  // the builder's

  std::unique_ptr<Batch> current_;  // the sender's
  std::size_t at_ = 0;

  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> full_;  // built, in line order
  std::vector<std::unique_ptr<Batch>> spare_;
  bool finished_ = false;  // the builder has built its last batch
  bool stop_ = false;      // the sender wants no more
  std::thread builder_;
};

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_STATEMENT_FEED_H_
