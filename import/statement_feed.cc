// Copyright 2026 Harrowfen. All rights reserved.

#include "import/statement_feed.h"

namespace tq {

namespace {
// Built batches waiting for the sender: enough to ride out a slow statement, few enough
// that a cancelled run wastes little.
constexpr std::size_t kQueued = 4;
}  // namespace

StatementFeed::StatementFeed(const TextLines& lines, qsizetype firstLine, const QString& separator,
                             const QString& tableName, qsizetype columnCount)
    : StatementFeed(std::make_unique<LineRows>(lines, firstLine, separator), tableName, columnCount,
                    RowForm()) {}

StatementFeed::StatementFeed(std::unique_ptr<RowSource> rows, const QString& tableName,
                             qsizetype columnCount, RowForm form)
    : rows_(std::move(rows)), table_(tableName), columns_(columnCount), form_(std::move(form)) {
  // With a hint of at most kBatch records no thread starts and threaded() stays false; Next then
  // builds each batch itself.
  if (rows_->SizeHint() <= static_cast<qsizetype>(kBatch)) return;
  builder_ = std::thread([this] { BuildAll(); });
}

StatementFeed::~StatementFeed() {
  {
    std::lock_guard<std::mutex> l(mu_);
    // Set under the lock so a builder waiting for room wakes and returns; one inside Fill ends its
    // batch first, and the join waits.
    stop_ = true;
  }
  changed_.notify_all();
  if (builder_.joinable()) builder_.join();
}

bool StatementFeed::Fill(Batch* batch) {
  QList<QStringView> fields;
  batch->count = 0;
  while (batch->count < kBatch && rows_left_) {
    rows_left_ = rows_->Next(&fields);
    // Empty records give no statement, and the statement strings grow only when a batch first
    // needs that many, keeping their buffers for later fills.
    if (!rows_left_ || fields.isEmpty()) continue;
    if (batch->statements.size() <= batch->count) batch->statements.emplace_back();
    BuildInsertStatementUtf8(table_, fields, columns_, form_, &batch->statements[batch->count++]);
  }
  return rows_left_;
}

void StatementFeed::BuildAll() {
  for (;;) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock<std::mutex> l(mu_);
      changed_.wait(l, [this] { return stop_ || full_.size() < kQueued; });
      if (stop_) return;
      if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!batch) batch = std::make_unique<Batch>();
    const bool more = Fill(batch.get());
    {
      std::lock_guard<std::mutex> l(mu_);
      // An empty batch is dropped; finished_ is set under the same lock, so the sender never sees
      // it before the last full batch.
      if (batch->count > 0) full_.push_back(std::move(batch));
      finished_ = !more;
    }
    changed_.notify_all();
    if (!more) return;
  }
}

const std::string* StatementFeed::Next() {
  if (current_ && at_ < current_->count) return &current_->statements[at_++];
  if (!threaded()) {
    // Built here, a batch at a time.
    if (!current_) current_ = std::make_unique<Batch>();
    Fill(current_.get());
    at_ = 0;
    // Once the rows are used up, Fill leaves count at 0, so this and every later call return
    // nullptr.
    return current_->count > 0 ? &current_->statements[at_++] : nullptr;
  }
  std::unique_lock<std::mutex> l(mu_);
  // The batch just read goes back to the builder for reuse, which is why a statement stays valid
  // only until the next call.
  if (current_) spare_.push_back(std::move(current_));
  changed_.wait(l, [this] { return !full_.empty() || finished_; });
  if (full_.empty()) return nullptr;
  current_ = std::move(full_.front());
  full_.pop_front();
  at_ = 0;
  l.unlock();
  changed_.notify_all();  // room for another batch
  return &current_->statements[at_++];
}

}  // namespace tq
