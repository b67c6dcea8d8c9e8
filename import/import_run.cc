// Copyright 2026 Harrowfen. All rights reserved.

#include "import/import_run.h"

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
constexpr int kCreateObjects = 100;
constexpr int kOpenConnection = 146;
constexpr int kOpenTextFile = 156;
constexpr int kTakeLineZero = 168;
constexpr int kCreateFromFirstLine = 234;
constexpr int kRowFromFirstLine = 298;
constexpr int kCreateTyped = 336;
constexpr int kRowTyped = 392;
constexpr int kColumnCountQuery = 410;
constexpr int kRowAppend = 476;
}  // namespace marker

struct ImportRun::FileState {
  int position = 0;
  QString path;
  ImportOptions options;
  QString separator;
  TextLines lines;
  QList<QStringView> header;  // the fields of line 0
  qsizetype columnCount = 0;
  QString tableName;
  // Row failures of this file: the first few are reported at once, the rest summed up.
  long long rowFailures = 0;
  QString firstHiddenFailure;
  long long rowsStored = 0;
};

ImportRun::ImportRun(ImportRunHost host) : host_(std::move(host)) {}

void ImportRun::Report(const QString& description, int line) {
  ErrorReport(*host_.messages, description, QString::fromLatin1(kLocation), line);
  ++summary_.reports;
}

void ImportRun::Message(const QString& text) {
  host_.messages->ShowMessage(text, host_.applicationTitle, MessageIcon::kNone);
}

void ImportRun::MaybeYield() {
  if (sinceYield_.elapsed() < kYieldIntervalMs) return;
  // The progress shown moves with the rows, not only from file to file.
  if (host_.progress && current_ != nullptr) {
    host_.progress->Update(current_->position, currentFileCount_, current_->rowsStored);
  }
  if (host_.yield) host_.yield->Yield();
  if (host_.progress && host_.progress->CancelRequested()) cancelRequested_ = true;
  sinceYield_.restart();
}

ImportRunSummary ImportRun::Run() {
  if (running_) return ImportRunSummary();
  running_ = true;
  struct Reset {
    bool* flag;
    ~Reset() { *flag = false; }
  } reset{&running_};

  summary_ = ImportRunSummary();
  cancelRequested_ = false;
  createdThisRun_.clear();
  createdColumnCounts_.clear();
  typedColumnNames_.clear();
  typedForFieldCount_ = -1;
  sinceYield_.start();

  try {
    connection_ = host_.registry->CreateConnection();
    recordset_ = host_.registry->CreateRecordset();
  } catch (const ado::AdoError& e) {
    Report(e.description(), marker::kCreateObjects);
  }
  bool outcome = false;

  const int fileCount = host_.files->count();
  if (fileCount == 0) {
    summary_.finalMessage = QStringLiteral("No files added.");
    Message(summary_.finalMessage);
    return summary_;
  }
  const ImportOptions first = host_.options->readImportOptions();
  const QString separator = first.separator;
  if (first.mode == ImportMode::kAppendToExistingTable && !host_.tables->hasSelection()) {
    summary_.finalMessage = QStringLiteral("Please select a table.");
    Message(summary_.finalMessage);
    return summary_;
  }
  if (first.mode == ImportMode::kCreateNewTable && first.tableNaming == TableNaming::kPrefix &&
      ListContainsIgnoreCase(host_.tables->entries(), first.tablePrefix)) {
    summary_.finalMessage = QStringLiteral("Table name already exists.");
    Message(summary_.finalMessage);
    return summary_;
  }

  if (host_.progress) host_.progress->Begin(fileCount);
  int position = 1;
  for (; position <= fileCount && !cancelRequested_; ++position) {
    outcome = true;
    host_.pointer->SetPointer(kPointerBusy);
    FileState file;
    file.position = position;
    file.separator = separator;
    skippedLast_ = false;
    RunFile(file, fileCount);
    if (skippedLast_) outcome = false;
    if (connection_ && connection_->State() != ado::kStateClosed) {
      try {
        connection_->Close();
      } catch (const ado::AdoError&) {
      }
    }
    host_.pointer->SetPointer(kPointerDefault);
    ++summary_.filesProcessed;
    if (host_.progress) host_.progress->Update(position, fileCount, file.rowsStored);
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

void ImportRun::RunFile(FileState& f, int fileCount) {
  current_ = &f;
  currentFileCount_ = fileCount;
  struct Forget {
    const FileState** file;
    ~Forget() { *file = nullptr; }
  } forget{&current_};
  f.options = host_.options->readImportOptions();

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
  QString error;
  if (!ReadTextLines(f.path, &f.lines, &error)) {
    Report(error, marker::kOpenTextFile);
    return;  // nothing can come from a file that cannot be read
  }
  if (f.lines.isEmpty()) {
    Report(QStringLiteral("The file %1 is empty: it has no first line to take columns from, "
                          "so nothing was imported from it.")
               .arg(f.path),
           marker::kTakeLineZero);
    return;
  }
  SplitFields(f.lines[0], f.separator, &f.header);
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
  const QString key = f.tableName.toLower();
  const bool madeEarlierThisRun = createdThisRun_.contains(key);
  if (!madeEarlierThisRun && ListContainsIgnoreCase(host_.tables->entries(), f.tableName)) {
    skippedLast_ = true;
    return;
  }
  if (f.tableName.isEmpty()) return;

  const bool fromFirstLine = f.options.columnNames == ColumnNames::kFromFirstLine;
  const bool typed = f.options.columnNames == ColumnNames::kUserSpecified;
  if (!fromFirstLine && !typed) return;  // no column-name choice: nothing is sent
  const int createMarker = fromFirstLine ? marker::kCreateFromFirstLine : marker::kCreateTyped;
  const int rowMarker = fromFirstLine ? marker::kRowFromFirstLine : marker::kRowTyped;
  const qsizetype firstDataLine = fromFirstLine ? 1 : 0;

  if (madeEarlierThisRun) {
    // A later file of the same name appends to the table the run made for the first one.
    SendRows(f, f.tableName, firstDataLine, rowMarker, createdColumnCounts_.value(key));
    return;
  }

  QStringList columns;
  bool sendStatement = true;
  if (fromFirstLine) {
    columns = ColumnNamesFromHeader(f.header);
  } else if (typedForFieldCount_ == f.columnCount && !typedColumnNames_.isEmpty()) {
    columns = typedColumnNames_;  // the names typed for an earlier file of this shape
  } else {
    QString answer;
    for (qsizetype j = 1; j <= f.columnCount; ++j) {
      answer = host_.input->InputBox(QStringLiteral("Enter name for column #%1:").arg(j),
                                     host_.applicationTitle, QString());
      columns.append(CleanColumnName(answer));
      if (answer.isEmpty()) break;
    }
    sendStatement = f.columnCount > 0 && !answer.isEmpty();
    if (sendStatement) {
      typedColumnNames_ = columns;
      typedForFieldCount_ = f.columnCount;
    }
  }

  bool created = false;
  if (sendStatement) {
    try {
      connection_->Execute(BuildCreateTableStatement(f.tableName, columns));
      created = true;
    } catch (const ado::AdoError& e) {
      Report(e.description(), createMarker);
    }
  }
  qsizetype rowWidth = f.columnCount;
  if (!created) {
    if (!TableExistsInDatabase(f.tableName)) {
      Report(QStringLiteral("No rows of %1 were imported: the table %2 could not be created and "
                            "the database has no table of that name.")
                 .arg(f.path, f.tableName),
             rowMarker);
      return;
    }
  } else {
    createdThisRun_.insert(key);
    createdColumnCounts_.insert(key, columns.size());
    rowWidth = columns.size();
  }
  SendRows(f, f.tableName, firstDataLine, rowMarker, rowWidth);
  if (created || !ListContainsIgnoreCase(host_.tables->entries(), f.tableName)) {
    host_.tables->addAtTop(f.tableName);
  }
}

void ImportRun::AppendFile(FileState& f) {
  const QString target = host_.tables->selectedText();
  bool countKnown = false;
  int tableColumns = 0;
  try {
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
                         qsizetype columnCount) {
  const bool everyRow = host_.progress && host_.progress->WantsEveryRow();
  StatementFeed feed(f.lines, firstLine, f.separator, tableName, columnCount);
  while (!cancelRequested_) {
    const std::string* statement = feed.Next();
    if (statement == nullptr) break;
    try {
      connection_->ExecuteUtf8(*statement);
      ++f.rowsStored;
      ++summary_.rowsStored;
      if (everyRow) host_.progress->Update(f.position, currentFileCount_, f.rowsStored);
    } catch (const ado::AdoError& e) {
      ++f.rowFailures;
      ++summary_.rowsFailed;
      if (f.rowFailures <= kReportsPerFile) {
        Report(e.description(), rowMarker);
      } else if (f.rowFailures == kReportsPerFile + 1) {
        f.firstHiddenFailure = e.description();
      }
    }
    if (host_.progress && host_.progress->CancelRequested()) cancelRequested_ = true;
    MaybeYield();
  }
  if (f.rowFailures > kReportsPerFile) {
    Report(QStringLiteral("%1 more rows of %2 could not be stored. The first of them failed "
                          "with: %3")
               .arg(f.rowFailures - kReportsPerFile)
               .arg(f.path, f.firstHiddenFailure),
           rowMarker);
  }
}

}  // namespace tq
