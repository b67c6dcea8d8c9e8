// Copyright 2026 Harrowfen. All rights reserved.

#include "import/import_run.h"

#include <algorithm>

#include "import/column_names.h"
#include "import/fundamental.h"
#include "import/split_fields.h"
#include "import/statement_feed.h"
#include "import/statements.h"
#include "import/text_lines.h"
#include "shell/error_report.h"

namespace tq {

// Line markers of the steps whose failures are reported.
namespace marker {
// Each constant is the line argument Report passes for its step. CreateTableForFile picks the
// first-line or the typed pair by the column-name choice; AppendFile always uses kColumnCountQuery
// and kRowAppend.
constexpr int kCreateObjects = 100;
constexpr int kOpenConnection = 146;
constexpr int kOpenTextFile = 156;
constexpr int kReadTextFile = 160;
constexpr int kTakeLineZero = 168;
constexpr int kCreateFromFirstLine = 234;
constexpr int kRowFromFirstLine = 298;
constexpr int kCreateTyped = 336;
constexpr int kRowTyped = 392;
constexpr int kColumnCountQuery = 410;
constexpr int kRowAppend = 476;
}  // namespace marker

// Run builds a fresh FileState for each file and passes it by reference through RunFile, ReadFile
// and SendRows. While RunFile runs, current_ points at it, so MaybeYield can show its rows.
struct ImportRun::FileState {
  int position = 0;
  QString path;
  ImportOptions options;
  QString separator;
  TextLines lines;
  // With quoted fields: the whole decoded text, carriage returns kept (line breaks inside
  // quotes are data), and line 0's fields as read from it.
  bool quoted = false;
  QString quotedText;
  QStringList headerTexts;
  // Its size becomes columnCount in RunFile. When fields are quoted, these views point into
  // headerTexts.
  QList<QStringView> header;  // the fields of line 0
  // The value forms of detected types, for the statements of this file.
  std::unique_ptr<ValueForms> forms;
  qsizetype columnCount = 0;
  QString tableName;
  // Row failures of this file: the first few are reported at once, the rest summed up.
  long long rowFailures = 0;
  // The description of failure number kReportsPerFile + 1. SendRows names it in its closing
  // summary report.
  QString firstHiddenFailure;
  long long rowsStored = 0;
  // Statements of this file sent so far, and how many its lines give: the share done.
  long long rowsSent = 0;
  long long rowsToSend = 0;
  // The file was gone through to its end (or had nothing to send).
  bool finished = false;
  // Every statement of its lines was sent and stored.
  bool allRowsStored = false;

  // Clamped at 1 because a quoted file's rowsToSend is only an estimate. For example, 30 of 120
  // sent gives 0.25, and 130 of 120 gives 1.0.
  double Share() const {
    if (finished) return 1.0;
    if (rowsToSend <= 0) return 0.0;
    return std::min(1.0, static_cast<double>(rowsSent) / static_cast<double>(rowsToSend));
  }
  // Rows sent in the transaction under way, not committed yet.
  bool inGroup = false;
  // Statements executed inside the open transaction. CommitGroup moves them to rowsStored only
  // when the commit succeeds.
  long long rowsPending = 0;
  // Started at BeginTrans. SendRows checks it only when rowsPending reaches a multiple of 256.
  QElapsedTimer groupAge;
};

namespace {

// The statements the lines from `first` on give: one per line that is not empty.
long long NonEmptyLines(const TextLines& lines, qsizetype first) {
  // A negative `first` is clamped to 0. For example, lines "h", "", "b" counted from 1 give 1.
  long long count = 0;
  for (qsizetype i = std::max<qsizetype>(first, 0); i < lines.size(); ++i) {
    if (!lines[i].isEmpty()) ++count;
  }
  return count;
}

}  // namespace

ImportRun::ImportRun(ImportRunHost host) : host_(std::move(host)) {}

// Every report raises summary_.reports, so any report makes everyLineStored() false.
void ImportRun::Report(const QString& description, int line) {
  ErrorReport(*host_.messages, description, QString::fromLatin1(kLocation), line);
  ++summary_.reports;
}

void ImportRun::Message(const QString& text) {
  host_.messages->ShowMessage(text, host_.applicationTitle, MessageIcon::kNone);
}

// Does nothing until kYieldIntervalMs have passed since the last yield. Cancel is polled after the
// yield, because the click that asks for it is handled during the yield. The loops only see it
// through cancelRequested_.
void ImportRun::MaybeYield() {
  if (sinceYield_.elapsed() < kYieldIntervalMs) return;
  // The progress shown moves with the rows, not only from file to file.
  if (host_.progress && current_ != nullptr) {
    host_.progress->Update(current_->position, currentFileCount_, current_->rowsStored,
                           current_->Share());
  }
  if (host_.yield) host_.yield->Yield();
  if (host_.progress && host_.progress->CancelRequested()) cancelRequested_ = true;
  sinceYield_.restart();
}

ImportRunSummary ImportRun::Run() {
  // A click handled during a yield re-enters Run and gets an empty summary. Reset clears running_
  // on every return, the early ones included.
  if (running_) return ImportRunSummary();
  running_ = true;
  struct Reset {
    bool* flag;
    ~Reset() { *flag = false; }
  } reset{&running_};

  // The per-run state starts empty. Tables made by an earlier run therefore do not count as made
  // this run; they are in the table list and get skipped.
  summary_ = ImportRunSummary();
  cancelRequested_ = false;
  createdThisRun_.clear();
  createdColumnCounts_.clear();
  createdColumnTypes_.clear();
  typedColumnNames_.clear();
  typedForFieldCount_ = -1;
  sinceYield_.start();

  // A failure is only reported. The run goes on with whatever connection and recordset objects it
  // holds.
  try {
    connection_ = host_.registry->CreateConnection();
    recordset_ = host_.registry->CreateRecordset();
  } catch (const ado::AdoError& e) {
    Report(e.description(), marker::kCreateObjects);
  }
  // Set true for each file and false when that file was skipped. The final "Done." therefore
  // follows only the last file processed.
  bool outcome = false;

  const int fileCount = host_.files->count();
  if (fileCount == 0) {
    summary_.finalMessage = QStringLiteral("No files added.");
    Message(summary_.finalMessage);
    return summary_;
  }
  // These options only feed the checks below. RunFile reads the options again for each file; only
  // the separator is taken from here.
  const ImportOptions first = host_.options->readImportOptions();
  const QString separator = first.separator;
  if (first.mode == ImportMode::kAppendToExistingTable && !host_.tables->hasSelection()) {
    summary_.finalMessage = QStringLiteral("Please select a table.");
    Message(summary_.finalMessage);
    return summary_;
  }
  // Checks the prefix as typed, not the name after "[counter]" is replaced.
  if (first.mode == ImportMode::kCreateNewTable && first.tableNaming == TableNaming::kPrefix &&
      ListContainsIgnoreCase(host_.tables->entries(), first.tablePrefix)) {
    summary_.finalMessage = QStringLiteral("Table name already exists.");
    Message(summary_.finalMessage);
    return summary_;
  }

  if (host_.progress) host_.progress->Begin(fileCount);
  int position = 1;
  // Stops before the next file once cancel is asked. Position has then already moved one past the
  // file in hand, which is why the message uses position - 1.
  for (; position <= fileCount && !cancelRequested_; ++position) {
    outcome = true;
    host_.pointer->SetPointer(kPointerBusy);
    FileState file;
    file.position = position;
    file.separator = separator;
    skippedLast_ = false;
    RunFile(file, fileCount);
    // Only a file that ran without a cancel shows a share of 1.0.
    file.finished = !cancelRequested_;
    // Skipped, unreadable or refused files never set allRowsStored, so they count as incomplete
    // here.
    if (!file.allRowsStored) ++summary_.filesIncomplete;
    if (skippedLast_) outcome = false;
    // Closed after each file because RunFile opens it again. A failing close is ignored.
    if (connection_ && connection_->State() != ado::kStateClosed) {
      try {
        connection_->Close();
      } catch (const ado::AdoError&) {
      }
    }
    host_.pointer->SetPointer(kPointerDefault);
    ++summary_.filesProcessed;
    if (host_.progress) {
      host_.progress->Update(position, fileCount, file.rowsStored, file.Share());
    }
  }
  if (host_.progress) host_.progress->End();

  if (cancelRequested_) {
    summary_.cancelled = true;
    summary_.finalMessage =
        QStringLiteral(
            "Import cancelled in file %1 of %2. The %3 rows stored before that are kept.")
            .arg(position - 1)
            .arg(fileCount)
            .arg(summary_.rowsStored);
  } else {
    summary_.done = outcome;
    summary_.finalMessage =
        outcome ? QStringLiteral("Done.") : QStringLiteral("Table(s) already exist.");
  }
  Message(summary_.finalMessage);
  return summary_;
}

// Forget clears current_ on every return, so MaybeYield never reads a FileState that is gone.
void ImportRun::RunFile(FileState& f, int fileCount) {
  current_ = &f;
  currentFileCount_ = fileCount;
  struct Forget {
    const FileState** file;
    ~Forget() { *file = nullptr; }
  } forget{&current_};
  f.options = host_.options->readImportOptions();

  // A missing connection is thrown as an error so it takes the same report path as a failed open.
  // In either case the file is still read.
  try {
    if (!connection_)
      throw ado::AdoError(ado::kErrCannotCreateObject,
                          QStringLiteral("There is no connection object."));
    if (connection_->State() != ado::kStateClosed) connection_->Close();
    connection_->setMode(ado::kModeReadWrite);
    connection_->Open(access_module::GetAccessConnectionString(*host_.database));
  } catch (const ado::AdoError& e) {
    Report(e.description(), marker::kOpenConnection);
  }

  f.path = host_.files->path(f.position);
  // An unreadable or empty file is already reported. It still counts as processed and incomplete
  // in Run.
  if (!ReadFile(f)) return;
  f.columnCount = f.header.size();
  f.tableName = MakeTableName(f.path, f.position, f.options);

  switch (f.options.mode) {
    case ImportMode::kCreateNewTable:
      CreateTableForFile(f);
      break;
    case ImportMode::kAppendToExistingTable:
      AppendFile(f);
      break;
    case ImportMode::kNone:
      break;
  }
}

// Quoted mode keeps the whole decoded text so a quoted field can span lines. The detected encoding
// is not used further.
bool ImportRun::ReadFile(FileState& f) {
  QString error;
  f.quoted = f.options.quotedFields;
  bool read = false;
  if (f.quoted) {
    TextEncoding encoding;
    read = ReadDecodedText(f.path, &f.quotedText, &encoding, &error);
  } else {
    read = ReadTextLines(f.path, &f.lines, &error);
  }
  if (!read) {
    Report(error, marker::kOpenTextFile);
    return false;  // nothing can come from a file that cannot be read
  }
  const QString empty = QStringLiteral(
                            "The file %1 is empty: it has no first line to take columns from, "
                            "so nothing was imported from it.")
                            .arg(f.path);
  if (!f.quoted) {
    if (f.lines.isEmpty()) {
      Report(empty, marker::kTakeLineZero);
      return false;
    }
    // The separator is taken literally. No quote handling happens in this mode.
    SplitFields(f.lines[0], f.separator, &f.header);
    return true;
  }
  QuotedRecordReader reader(f.quotedText, f.separator);
  QList<QStringView> fields;
  // Next fails either for a first record whose quote is never closed, or when there is no record
  // at all. A text of only carriage returns has no record.
  if (!reader.Next(&fields)) {
    if (reader.unclosed()) {
      ReportUnclosedQuote(f, reader.unclosedLine());
    } else {
      Report(empty, marker::kTakeLineZero);
    }
    return false;
  }
  // Line 0's fields may live in the reader's scratch text: they are kept apart.
  for (QStringView field : fields) f.headerTexts.append(field.toString());
  for (const QString& field : f.headerTexts) f.header.append(field);
  return true;
}

void ImportRun::ReportUnclosedQuote(const FileState& f, qsizetype line) {
  Report(QStringLiteral("The file %1 ends inside a field that opens with a double quote on "
                        "line %2 and is never closed. The records before it were imported; "
                        "that record and the rest of the file were not.")
             .arg(f.path)
             .arg(line),
         marker::kReadTextFile);
}

// Each call gives a new source starting at firstLine, so DetectTypes and SendRows each read the
// records from the start.
std::unique_ptr<RowSource> ImportRun::Rows(const FileState& f, qsizetype firstLine) const {
  if (f.quoted) return std::make_unique<QuotedRows>(f.quotedText, firstLine, f.separator);
  return std::make_unique<LineRows>(f.lines, firstLine, f.separator);
}

// All rows are read once before the table is made. The ValueForms kept in f.forms are reused by
// SendRows, so the statements use the forms detection found. A cancel ends detection with the
// types from the rows seen so far.
std::vector<ColumnType> ImportRun::DetectTypes(FileState& f, qsizetype firstLine,
                                               qsizetype columnCount) {
  if (!f.forms) f.forms = std::make_unique<ValueForms>();
  ColumnTypeDetector detector(columnCount, f.forms.get());
  const std::unique_ptr<RowSource> rows = Rows(f, firstLine);
  QList<QStringView> fields;
  while (!cancelRequested_ && rows->Next(&fields)) {
    detector.Add(fields);
    MaybeYield();
  }
  return detector.Types();
}

// Scans the whole tables schema, comparing names without regard to case. Any error counts as "not
// found".
bool ImportRun::TableExistsInDatabase(const QString& name) {
  try {
    std::unique_ptr<ado::Recordset> rs = connection_->OpenSchema(ado::kSchemaTables);
    bool found = false;
    while (!rs->AtEOF()) {
      if (rs->Value(QStringLiteral("TABLE_NAME")).toString().compare(name, Qt::CaseInsensitive) ==
          0) {
        found = true;
      }
      rs->MoveNext();
    }
    rs->Close();
    return found;
  } catch (const ado::AdoError&) {
    return false;
  }
}

void ImportRun::CreateTableForFile(FileState& f) {
  // Lower-cased, so names that differ only in case share one entry.
  const QString key = f.tableName.toLower();
  const bool madeEarlierThisRun = createdThisRun_.contains(key);
  // A listed table this run did not make is left alone. skippedLast_ turns the final message into
  // "Table(s) already exist.".
  if (!madeEarlierThisRun && ListContainsIgnoreCase(host_.tables->entries(), f.tableName)) {
    skippedLast_ = true;
    return;
  }
  if (f.tableName.isEmpty()) return;

  const bool fromFirstLine = f.options.columnNames == ColumnNames::kFromFirstLine;
  const bool typed = f.options.columnNames == ColumnNames::kUserSpecified;
  // RunFile still closes the connection, and the file counts as incomplete.
  if (!fromFirstLine && !typed) return;  // no column-name choice: nothing is sent
  const int createMarker = fromFirstLine ? marker::kCreateFromFirstLine : marker::kCreateTyped;
  const int rowMarker = fromFirstLine ? marker::kRowFromFirstLine : marker::kRowTyped;
  const qsizetype firstDataLine = fromFirstLine ? 1 : 0;

  // Rows go out with the column count and types saved when the first file made the table.
  if (madeEarlierThisRun) {
    // A later file of the same name appends to the table the run made for the first one.
    SendRows(f, f.tableName, firstDataLine, rowMarker, createdColumnCounts_.value(key),
             createdColumnTypes_.value(key));
    return;
  }

  QStringList columns;
  bool sendStatement = true;
  if (fromFirstLine) {
    columns = ColumnNamesFromHeader(f.header);
  } else if (typedForFieldCount_ == f.columnCount && !typedColumnNames_.isEmpty()) {
    columns = typedColumnNames_;  // the names typed for an earlier file of this shape
  } else {
    // One prompt per column. An empty answer stops asking and no statement is sent. For example,
    // answers "Id" then "" for 3 columns end after the second prompt. Each name is stripped to
    // A-Z, a-z and 0-9.
    QString answer;
    for (qsizetype j = 1; j <= f.columnCount; ++j) {
      answer = host_.input->InputBox(QStringLiteral("Enter name for column #%1:").arg(j),
                                     host_.applicationTitle, QString());
      columns.append(CleanColumnName(answer));
      if (answer.isEmpty()) break;
    }
    // A file with no fields also sends nothing.
    sendStatement = f.columnCount > 0 && !answer.isEmpty();
    if (sendStatement) {
      typedColumnNames_ = columns;
      typedForFieldCount_ = f.columnCount;
    }
  }

  bool created = false;
  std::vector<ColumnType> types;
  // Types are detected for as many columns as there are names.
  if (sendStatement && f.options.detectTypes) {
    types = DetectTypes(f, firstDataLine, columns.size());
  }
  if (sendStatement) {
    try {
      connection_->Execute(types.empty() ? BuildCreateTableStatement(f.tableName, columns)
                                         : BuildCreateTableStatement(f.tableName, columns, types));
      created = true;
    } catch (const ado::AdoError& e) {
      Report(e.description(), createMarker);
    }
  }
  qsizetype rowWidth = f.columnCount;
  if (!created) {
    types.clear();  // the rows go to a table this file did not make
    // When creation failed or nothing was sent, the rows go to an existing table of that name, if
    // the database has one.
    if (!TableExistsInDatabase(f.tableName)) {
      Report(QStringLiteral("No rows of %1 were imported: the table %2 could not be created and "
                            "the database has no table of that name.")
                 .arg(f.path, f.tableName),
             rowMarker);
      return;
    }
  } else {
    // Saved so that later files with this name append with the same width and types.
    createdThisRun_.insert(key);
    createdColumnCounts_.insert(key, columns.size());
    createdColumnTypes_.insert(key, types);
    rowWidth = columns.size();
  }
  SendRows(f, f.tableName, firstDataLine, rowMarker, rowWidth, std::move(types));
  // A table made here goes to the top. An existing table found in the database is added only if it
  // is not listed yet.
  if (created || !ListContainsIgnoreCase(host_.tables->entries(), f.tableName)) {
    host_.tables->addAtTop(f.tableName);
  }
}

// The stored column count of the selected table must equal the file's field count. When the count
// query fails, the check is skipped and the rows are sent anyway.
void ImportRun::AppendFile(FileState& f) {
  const QString target = host_.tables->selectedText();
  bool countKnown = false;
  int tableColumns = 0;
  try {
    // One recordset serves every file. It is closed before it is reopened, and created again if it
    // is missing.
    if (recordset_ && recordset_->State() != ado::kStateClosed) recordset_->Close();
    if (!recordset_) recordset_ = host_.registry->CreateRecordset();
    recordset_->Open(BuildColumnCountQuery(target), *connection_, ado::kCursorStatic,
                     ado::kLockUnspecified);
    // Calculated columns take no values from the file: the stored ones must match it.
    tableColumns = recordset_->StoredFieldCount();
    countKnown = true;
  } catch (const ado::AdoError& e) {
    Report(e.description(), marker::kColumnCountQuery);
  }
  if (countKnown && tableColumns != f.columnCount) {
    Message(QStringLiteral("The columns in the text file and the columns in the table must be "
                           "identical.\r\n\r\n") +
            f.path + QStringLiteral(" was split by ") + f.separator + QStringLiteral(" and has ") +
            QString::number(f.columnCount) + QStringLiteral(" columns. The table ") + target +
            QStringLiteral(" has ") + QString::number(tableColumns) + QStringLiteral(" columns."));
    return;
  }
  const qsizetype first = f.options.ignoreFirstLine == CheckState::kUnchecked ? 0 : 1;
  SendRows(f, target, first, marker::kRowAppend, f.columnCount);
}

void ImportRun::SendRows(FileState& f, const QString& tableName, qsizetype firstLine, int rowMarker,
                         qsizetype columnCount, std::vector<ColumnType> types) {
  // A caller that follows every row gets one statement per commit, each in the file as
  // soon as its row is counted.
  const bool everyRow = host_.progress && host_.progress->WantsEveryRow();
  connection_->setSynchronousCommits(host_.syncCommits);
  RowForm form;
  form.keepDoubleQuotes = f.quoted;
  if (!types.empty()) {
    if (!f.forms) f.forms = std::make_unique<ValueForms>();
    form.types = std::move(types);
    form.forms = f.forms.get();
  }
  std::unique_ptr<RowSource> rows = Rows(f, firstLine);
  f.rowsSent = 0;
  // Quoted records may span lines: their count is known only once read, so the share done
  // is measured against the source's estimate.
  f.rowsToSend = f.quoted ? rows->SizeHint() : NonEmptyLines(f.lines, firstLine);
  StatementFeed feed(std::move(rows), tableName, columnCount, std::move(form));
  bool fedAll = false;
  while (!cancelRequested_) {
    const std::string* statement = feed.Next();
    if (statement == nullptr) {
      fedAll = true;
      break;
    }
    ++f.rowsSent;
    // A group's transaction opens lazily, at its first statement. If BeginTrans fails, inGroup
    // stays false and each row is counted as stored on its own.
    if (!everyRow && !f.inGroup) {
      try {
        connection_->BeginTrans();
        f.inGroup = true;
        f.groupAge.start();
      } catch (const ado::AdoError&) {
        // Without a transaction each statement is stored on its own.
      }
    }
    try {
      connection_->ExecuteUtf8(*statement);
      if (f.inGroup) {
        ++f.rowsPending;
      } else {
        ++f.rowsStored;
        ++summary_.rowsStored;
        if (everyRow) {
          host_.progress->Update(f.position, currentFileCount_, f.rowsStored, f.Share());
        }
      }
    } catch (const ado::AdoError& e) {
      // The row fails alone; the rows of its group before and after it go on.
      ++f.rowFailures;
      ++summary_.rowsFailed;
      if (f.rowFailures <= kReportsPerFile) {
        Report(e.description(), rowMarker);
      } else if (f.rowFailures == kReportsPerFile + 1) {
        f.firstHiddenFailure = e.description();
      }
    }
    // A group commits at 50000 pending rows, or when its age reaches 1000 ms, checked only at
    // multiples of 256 (256, 512, …).
    if (f.inGroup && (f.rowsPending >= kGroupRows ||
                      ((f.rowsPending & 255) == 0 && f.groupAge.elapsed() >= kGroupMs))) {
      CommitGroup(f, rowMarker);
    }
    if (host_.progress && host_.progress->CancelRequested()) cancelRequested_ = true;
    MaybeYield();
  }
  // The end of the file, or a cancel: the group under way is kept.
  CommitGroup(f, rowMarker);
  // An unclosed quote is known only after the feed has run out.
  const bool unclosedQuote = fedAll && feed.UnclosedLine() > 0;
  if (unclosedQuote) ReportUnclosedQuote(f, feed.UnclosedLine());
  // For example, 100 sent and 100 stored, with no failures and the feed run to its end, gives
  // true. A failed commit also leaves it false.
  f.allRowsStored = fedAll && !unclosedQuote && f.rowFailures == 0 && f.rowsStored == f.rowsSent;
  // For example, 10 failures give three single reports, then one saying 7 more, naming the fourth
  // failure.
  if (f.rowFailures > kReportsPerFile) {
    Report(QStringLiteral("%1 more rows of %2 could not be stored. The first of them failed "
                          "with: %3")
               .arg(f.rowFailures - kReportsPerFile)
               .arg(f.path, f.firstHiddenFailure),
           rowMarker);
  }
}

// The commit decides for the whole group. If it fails, every pending row counts as failed, for
// example 40000 at once.
void ImportRun::CommitGroup(FileState& f, int rowMarker) {
  if (!f.inGroup) return;
  f.inGroup = false;
  const long long rows = f.rowsPending;
  f.rowsPending = 0;
  try {
    connection_->CommitTrans();
    f.rowsStored += rows;
    summary_.rowsStored += rows;
  } catch (const ado::AdoError& e) {
    f.rowFailures += rows;
    summary_.rowsFailed += rows;
    Report(QStringLiteral("%1 rows of %2 could not be stored: %3")
               .arg(rows)
               .arg(f.path, e.description()),
           rowMarker);
  }
  // Progress is updated after each commit, because only committed rows count as stored.
  if (host_.progress)
    host_.progress->Update(f.position, currentFileCount_, f.rowsStored, f.Share());
}

}  // namespace tq
