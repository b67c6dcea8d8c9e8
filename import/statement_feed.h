// Copyright 2026 Harrowfen. All rights reserved.
//
// StatementFeed: the INSERT statements of one file's lines, in line order, as UTF-8 (the
// form the engine reads), built ahead of the thread that sends them.
//
// Splitting lines and writing statement texts is a third of an import's work and depends
// on nothing the database does, so a second thread does it while the first sends. The
// statements are exactly those BuildInsertStatementUtf8 gives record by record for the
// records of a RowSource (BuildInsertStatement's texts in UTF-8 for the lines split by
// SplitFields); empty lines give none. A file of at most kBatch records is built at once,
// on the caller's thread.
//
//   StatementFeed feed(lines, first, separator, table, columns);
//   while (const std::string* statement = feed.Next()) connection.ExecuteUtf8(*statement);
//
// The feed reads `lines` (or the text behind its RowSource) until it is destroyed: the
// caller keeps them alive and unchanged.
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

#include "import/row_source.h"
#include "import/statements.h"
#include "import/text_lines.h"

namespace tq {

class StatementFeed {
 public:
  // Statements handed over between the threads at a time.
  static constexpr std::size_t kBatch = 256;

  StatementFeed(const TextLines& lines, qsizetype firstLine, const QString& separator,
                const QString& tableName, qsizetype columnCount);
  // The records of `rows`, each row written as `form` says.
  StatementFeed(std::unique_ptr<RowSource> rows, const QString& tableName, qsizetype columnCount,
                RowForm form);
  ~StatementFeed();

  StatementFeed(const StatementFeed&) = delete;
  StatementFeed& operator=(const StatementFeed&) = delete;

  // The next statement, valid until the following call; nullptr after the last one.
  const std::string* Next();

  // Whether a second thread builds the statements (false for short files).
  bool threaded() const { return builder_.joinable(); }

  // Once Next has returned nullptr: the line where a quoted field left open at the end of
  // the file starts (its record and anything after it gave no statement), or 0.
  qsizetype UnclosedLine() const { return rows_->UnclosedLine(); }

 private:
  struct Batch {
    std::vector<std::string> statements;  // kept between uses: their buffers are reused
    std::size_t count = 0;
  };

  // Fills `batch` with the next records; false when no record was left.
  bool Fill(Batch* batch);
  void BuildAll();

  std::unique_ptr<RowSource> rows_;  // the builder's
  const QString table_;
  const qsizetype columns_;
  const RowForm form_;
  bool rows_left_ = true;  // the builder's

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
