// Copyright 2026 Harrowfen. All rights reserved.
//
// ImportRun: the program's main job. Takes every file of the file list in order and sends
// its lines as rows to a new table named for the file, or appends them to the table chosen
// in the table list, one INSERT statement per line through the data-access component.
//
// The run talks to the window only through ImportRunHost, so tests drive it with scripted
// services, the real engine and real files. It runs on the user-interface thread and
// yields to the event loop by time while it works; only the statement texts of a long file
// are built on a helper thread (StatementFeed), and every host call stays on this one.

#ifndef TABLOQUILL_IMPORT_IMPORT_RUN_H_
#define TABLOQUILL_IMPORT_IMPORT_RUN_H_

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "db/access_module.h"
#include "db/component.h"
#include "import/column_types.h"
#include "import/row_source.h"
#include "options/import_options_reader.h"
#include "shell/ui_host.h"

namespace tq {

// The file list as the run sees it: positions count from 1.
class FileListSource {
 public:
  virtual ~FileListSource() = default;
  virtual int count() const = 0;
  virtual QString path(int position) const = 0;
};

// The table list of the import window.
class TableListHost {
 public:
  virtual ~TableListHost() = default;
  virtual QStringList entries() const = 0;
  // The selected entry's text; empty with hasSelection() false when nothing is selected.
  virtual bool hasSelection() const = 0;
  virtual QString selectedText() const = 0;
  // Puts a name at the top of the list.
  virtual void addAtTop(const QString& name) = 0;
};

struct ImportRunHost {
  MessageHost* messages = nullptr;
  InputHost* input = nullptr;
  PointerHost* pointer = nullptr;
  YieldHost* yield = nullptr;
  ProgressHost* progress = nullptr;  // optional
  FileListSource* files = nullptr;
  ImportOptionsReader* options = nullptr;
  TableListHost* tables = nullptr;
  const access_module::DatabaseSelection* database = nullptr;
  const ado::ComponentRegistry* registry = nullptr;
  QString applicationTitle;
  // Each commit is flushed to the disk before the run goes on (survives a power cut).
  bool syncCommits = false;
};

// What a run did, for the command-line front end and for tests.
struct ImportRunSummary {
  QString finalMessage;  // "Done.", "Table(s) already exist.", a precondition message, ...
  bool done = false;     // ended with "Done."
  bool cancelled = false;
  int filesProcessed = 0;
  long long rowsStored = 0;
  long long rowsFailed = 0;
  int reports = 0;  // error reports shown
  // Files of which not every data line was stored: skipped, unreadable, refused by the
  // append check, or with rows the database did not take.
  int filesIncomplete = 0;

  // Every data line of every file is in the database, and nothing went wrong on the way.
  bool everyLineStored() const {
    return done && !cancelled && rowsFailed == 0 && reports == 0 && filesIncomplete == 0;
  }
};

class ImportRun {
 public:
  explicit ImportRun(ImportRunHost host);

  // Runs the whole import. Returns at once, doing nothing, while a run is under way (a
  // second click during a yield).
  ImportRunSummary Run();

  bool running() const { return running_; }

  // The location every report of the run names.
  static constexpr const char* kLocation = "Form2.PushButton1_Click";
  // Row failures shown one by one per file; later ones are counted and summed up.
  static constexpr int kReportsPerFile = 3;
  // Longest stretch of work between two returns to the event loop.
  static constexpr int kYieldIntervalMs = 15;
  // Rows are stored in groups, one transaction each: a group ends after this many rows or
  // this long, whichever comes first, and at the end of each file. A stop loses at most
  // the group under way; progress and the summary count committed rows only.
  static constexpr int kGroupRows = 50000;
  static constexpr int kGroupMs = 1000;

 private:
  struct FileState;

  void RunFile(FileState& f, int fileCount);
  void CreateTableForFile(FileState& f);
  void AppendFile(FileState& f);
  // Reads the file at f.path into f.lines, or into f.quotedText when fields may be quoted,
  // and its first record into f.header; false when the file gives nothing to import.
  bool ReadFile(FileState& f);
  // The records of the file from `firstLine` on.
  std::unique_ptr<RowSource> Rows(const FileState& f, qsizetype firstLine) const;
  std::vector<ColumnType> DetectTypes(FileState& f, qsizetype firstLine, qsizetype columnCount);
  void SendRows(FileState& f, const QString& tableName, qsizetype firstLine, int rowMarker,
                qsizetype columnCount, std::vector<ColumnType> types = {});
  void ReportUnclosedQuote(const FileState& f, qsizetype line);
  // Commits the group under way; its rows then count as stored.
  void CommitGroup(FileState& f, int rowMarker);
  bool TableExistsInDatabase(const QString& name);

  void Report(const QString& description, int line);
  void Message(const QString& text);
  void MaybeYield();

  ImportRunHost host_;
  bool running_ = false;
  bool cancelRequested_ = false;
  ImportRunSummary summary_;
  std::unique_ptr<ado::Connection> connection_;
  std::unique_ptr<ado::Recordset> recordset_;
  QElapsedTimer sinceYield_;

  // Names of the tables this run created (lower-cased): later files with the same name
  // append to them instead of being skipped.
  QSet<QString> createdThisRun_;
  QHash<QString, qsizetype> createdColumnCounts_;
  // The detected column types of those tables (none when their columns are all text).
  QHash<QString, std::vector<ColumnType>> createdColumnTypes_;
  // The file in hand and the number of files, for the progress shown at each yield.
  const FileState* current_ = nullptr;
  int currentFileCount_ = 0;
  // Set by RunFile when the file was skipped because its table is already listed.
  bool skippedLast_ = false;
  // Column names typed for the first file that asked, reused for files with as many fields.
  QStringList typedColumnNames_;
  qsizetype typedForFieldCount_ = -1;
};

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_IMPORT_RUN_H_
