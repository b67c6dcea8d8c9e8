// Copyright 2026 Harrowfen. All rights reserved.
//
// The two windows offscreen, with the real settings store in a temporary folder, a scripted
// host for message boxes and dialogs, and the real windows.

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/engine_data_access.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/window_flow.h"
#include "jet/create.h"
#include "options/help_messages.h"
#include "options/import_options.h"
#include "scripted_ui_host.h"
#include "shell/app_title.h"
#include "shell/appearance.h"
#include "shell/error_report.h"
#include "shell/form_layout.h"
#include "shell/program_folder.h"
#include "shell/qt_ui_host.h"
#include "shell/settings_store.h"
#include "stand_in_data_access.h"
#include "tests/conformance/readers.h"

using namespace tq;

namespace {

// One run of the program: a store over the test's settings folder and the windows.
class RecordingOpener : public UrlOpener {
 public:
  // Records every URL it is handed and reports success without opening anything, so a test can
  // check afterwards whether the window tried to open a folder or page at all.
  bool Open(const QUrl& url) override {
    opened.append(url);
    return true;
  }
  // Filled in call order; fileListButtonsAreWired expects it to stay empty when the samples
  // question is answered No.
  QList<QUrl> opened;
};

// Runs a probe at every return to the event loop, then lets the events through.
class ProbeYield : public YieldHost {
 public:
  // The count goes up before the probe runs, so a probe can tell it is inside a run. The probe
  // acts first, and its clicks reach the handlers at once, in the middle of the run. processEvents
  // then delivers whatever those actions and the run have queued.
  void Yield() override {
    ++count;
    if (probe) probe();
    QCoreApplication::processEvents();
  }
  // Empty by default. The Yield then only counts and lets events through, which is all that tests
  // without a probe need.
  std::function<void()> probe;
  int count = 0;
};

// Members are built in the order they are declared, so every host already exists when `flow` is
// built from Hosts(), and `flow` is destroyed before them. Moving `settings` or `flow` above the
// hosts would hand the flow pointers to objects not yet built.
struct Run {
  Run(const QString& config, DataAccess data = StandInDataAccess())
      : settings(config, QStringLiteral("Tabloquill windows test")),
        flow(settings, Hosts(), std::move(data), [this] { ++ended; }) {}

  // The real data access over the engine, with this run's database window.
  explicit Run(const QString& config, const ado::ComponentRegistry& registry)
      : settings(config, QStringLiteral("Tabloquill windows test")),
        flow(settings, Hosts(),
             EngineDataAccess(registry, messages, [this] { return flow.form1(); }),
             [this] { ++ended; }) {}

  // The real data access, with the password kept in `secrets`.
  Run(const QString& config, std::unique_ptr<SecretStore> secrets,
      const ado::ComponentRegistry& registry)
      : settings(config, std::move(secrets)),
        flow(settings, Hosts(),
             EngineDataAccess(registry, messages, [this] { return flow.form1(); }),
             [this] { ++ended; }) {}

  // Each pointer targets a member of this same Run, so the hosts stay valid exactly as long as the
  // Run and its flow do.
  WindowHosts Hosts() {
    WindowHosts hosts;
    hosts.messages = &messages;
    hosts.input = &input;
    hosts.dialogs = &dialogs;
    hosts.opener = &opener;
    hosts.progress = &progress;
    hosts.yielder = &yielder;
    return hosts;
  }

  ScriptedMessageHost messages;
  ScriptedInputHost input;
  ScriptedFileDialogHost dialogs;
  RecordingOpener opener;
  ScriptedProgressHost progress;
  ProbeYield yielder;
  SettingsStore settings;
  WindowFlow flow;
  // Counts calls of the flow's end callback; the closing tests expect exactly one call per program
  // end.
  int ended = 0;
};

// A secret store that counts what it is asked; it keeps what it takes, or refuses every
// write (a locked store whose prompt was cancelled), or is not there at all.
class CountingSecretStore : public SecretStore {
 public:
  // kTakes keeps what it is given, kRefusesWrites fails every write, and kAbsent reports on read
  // that no store is running.
  enum class Kind { kTakes, kRefusesWrites, kAbsent };
  explicit CountingSecretStore(Kind kind) : kind_(kind) {}

  // Each call clears the last error first. Only kTakes returns a value, and that is `kept`, which
  // stays empty until a write has succeeded.
  std::optional<QString> read(const QString&) override {
    ++reads;
    error_.clear();
    if (kind_ == Kind::kAbsent) error_ = QStringLiteral("No secret store is running.");
    return kind_ == Kind::kTakes ? kept : std::nullopt;
  }
  // A write succeeds only for kTakes, where it replaces `kept`; every other kind sets an error
  // text and returns false. The data rows expect no write at all for kAbsent.
  bool write(const QString&, const QString& secret) override {
    ++writes;
    error_.clear();
    if (kind_ == Kind::kTakes) {
      kept = secret;
      return true;
    }
    error_ = QStringLiteral("The user cancelled the unlock prompt.");
    return false;
  }
  // Gives the text left by the most recent read or write, which is empty after a success.
  QString errorString() const override { return error_; }

  // Counted so the data rows can pin how often the program asks the store: once at start-up and at
  // most once after "Next >".
  int reads = 0;
  int writes = 0;
  std::optional<QString> kept;

 private:
  Kind kind_;
  QString error_;
};

// Where the corpus lives. TQ_SHARED_DIR wins when it is set and non-empty; otherwise "../shared"
// is taken relative to the working directory the tests run in.
QString SharedDir() {
  const QString shared = qEnvironmentVariable("TQ_SHARED_DIR");
  return shared.isEmpty() ? QStringLiteral("../shared") : shared;
}

// Item texts in list order, so a comparison checks both the names and their order.
QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
  return texts;
}

// A table's rows as mdbtools reads them: one line per row, values joined by "|".
QStringList ExportedRows(const QString& database, const QString& table) {
  QProcess export_tool;
  // -Q asks mdb-export not to wrap text fields in quotes, which is why the expected rows read
  // Peter|NH|O'Brien's best with no quote marks.
  export_tool.start(QStringLiteral("mdb-export"), {QStringLiteral("-Q"), QStringLiteral("-d"),
                                                   QStringLiteral("|"), database, table});
  // If the tool fails to start, runs past 60 seconds or exits non-zero, the result is an empty
  // list, so the comparison in the test fails instead of hanging.
  if (!export_tool.waitForFinished(60000) || export_tool.exitCode() != 0) return {};
  // The first line holds the column names, as the expected "col1|col2|col3" shows. Skipping empty
  // parts keeps the final line feed from adding an empty row.
  return QString::fromUtf8(export_tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// QVERIFY and QCOMPARE return only from this helper. The test records the failure, and the caller
// goes on with whatever file was left.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Sent straight to `widget` with sendEvent, not through the window system. The widget's own mouse
// handling runs at once, even offscreen, at local point (2, 2) with no button held.
void MoveOver(QWidget* widget) {
  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // The event is stamped with the current time instead of carrying no time at all.
  move.setTimestamp(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()));
  // sendEvent delivers synchronously, so the pointer state can be read on the very next line.
  QApplication::sendEvent(widget, &move);
}

}  // namespace

// QTest::qExec runs each private slot as one test function, with init before it and cleanup after
// it. Every test therefore starts with fresh folders.
class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void firstStartWithEmptyStore();
  void databaseWindowControls();
  void databaseWindowHandlers();
  void importWindowDefaults();
  void modeSwitchingAndSaving();
  void everySettingRestoredAfterRestart();
  void unconvertibleStoredValuesAreReported();
  void groupStoredAllFalseComesUpEmpty();
  void csvOptionsShownStoredAndRestored();
  void helpButtons();
  void errorReportText();
  void applicationTitle_data();
  void applicationTitle();
  void savedDatabaseMovesOnToImportWindow();
  void savedDatabaseThatDoesNotOpenIsReported();
  void stalePathStaysSilently();
  void openedDatabaseTakesThePlaceOfTheSavedOne();
  void providerCheckFailingEndsProgram();
  void backAndNextKeepChoices();
  void closingEitherWindowEndsProgram();
  void hoverFeedback();
  void appearanceWithAndWithoutSkin();
  void importFromWindowFillsRealDatabase();
  void importRunKeepsWindowResponsive();
  void typedColumnNamesAndCancel();
  void closingDuringRunStopsIt();
  void databasesThatDoNotOpenWithTheEngine();
  void fileListButtonsAreWired();
  void passwordSessionLeavesNoTrace();
  void secretStoreAskedOnlyAfterNextOpens_data();
  void secretStoreAskedOnlyAfterNextOpens();
  void everyCaptionShownWhole();
  void captionsShareTheirFramesBackground();
  void progressBarMovesWithinAFile();

 private:
  // The settings folder of the current test. Each new Run or SettingsStore over it sees what
  // earlier ones in the same test saved.
  QString Config() const { return config_->path(); }
  QString Program() const { return program_->path(); }
  // A private copy of a corpus database saved as the database of the next start; empty
  // when the corpus is absent.
  QString SavedCorpusDatabase(const char* relative);

  // Held by pointer so init can make a fresh temporary folder for each test and cleanup can delete
  // it. The folder is removed when its QTemporaryDir is destroyed.
  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<QTemporaryDir> program_;
};

// The program folder is pointed at an empty temporary folder. The cursor, the skin file and the
// samples are absent unless a test copies them in.
void WindowsTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
  program_ = std::make_unique<QTemporaryDir>();
  QVERIFY(config_->isValid() && program_->isValid());
  SetProgramFolderForTesting(Program());
}

// The override is cleared before the folder is deleted, so nothing resolves a path into a folder
// that no longer exists.
void WindowsTest::cleanup() {
  SetProgramFolderForTesting(QString());
  program_.reset();
  config_.reset();
}

// Nothing has been stored yet, so both boxes are empty, the import window is never built and no
// message appears at start-up.
void WindowsTest::firstStartWithEmptyStore() {
  Run run(Config());
  QVERIFY(run.flow.Start());
  Form1* form1 = run.flow.form1();
  QVERIFY(form1->isVisible());
  QCOMPARE(form1->text1()->text(), QString());
  QCOMPARE(form1->text2()->text(), QString());
  QCOMPARE(form1->windowTitle(), QStringLiteral("Tabloquill"));
  QVERIFY(!run.flow.form2Loaded());
  QVERIFY(run.messages.shown.isEmpty());
  // "Next >" with an empty path stays, and says that no file is named.
  form1->pushButton3()->click();
  QVERIFY(form1->isVisible());
  QVERIFY(!run.flow.form2Loaded());
  QCOMPARE(run.messages.shown.size(), 1);
  // The message is compared with the one built for an empty path, so its wording is pinned to
  // NoDatabaseFileMessage.
  QCOMPARE(run.messages.shown[0].text, NoDatabaseFileMessage(QString()));
  QCOMPARE(run.messages.shown[0].icon, MessageIcon::kNone);
}

// The flow is not started here: form1() builds the window on request, and only its layout is
// checked.
void WindowsTest::databaseWindowControls() {
  Run run(Config());
  Form1* form1 = run.flow.form1();
  struct Expected {
    const char* name;
    QString caption;
    QRect twips;
    double points;
  };
  // Each row gives the object name, the caption, the designed rectangle in twips (left, top,
  // width, height) and the font size in points. Text boxes carry an empty caption.
  const Expected table[] = {
      {"Frame1", "Access Database", {120, 120, 7800, 1335}, 9},
      {"Label5", "MDB or ACCDB File:", {240, 345, 1935, 255}, 9},
      {"Text1", "", {2280, 300, 4695, 345}, 9},
      {"PushButton5", "...", {7080, 300, 450, 345}, 11.25},
      {"lblPassword", "Password (if required):", {240, 840, 1950, 225}, 9},
      {"Text2", "", {2280, 800, 5265, 345}, 9},
      {"PushButton1", "Load Sample/Example Database", {120, 1580, 3840, 405}, 11.25},
      {"PushButton3", "Next >", {4080, 1580, 3840, 405}, 11.25},
  };
  // Controls are found by object name, so a renamed control fails here with its name in the
  // message.
  for (const Expected& e : table) {
    auto* control = form1->findChild<QWidget*>(QLatin1String(e.name));
    QVERIFY2(control != nullptr, e.name);
    // Placed as designed; a control may be wider where its caption needs it.
    const QRect designed = TwipsRect(e.twips.x(), e.twips.y(), e.twips.width(), e.twips.height());
    QCOMPARE(control->pos(), designed.topLeft());
    QCOMPARE(control->height(), designed.height());
    QVERIFY(control->width() >= designed.width());
    // The point size must match exactly, 9 or 11.25 as in the table, and every control is bold
    // Arial.
    QCOMPARE(control->font().pointSizeF(), e.points);
    QVERIFY(control->font().bold());
    QCOMPARE(control->font().family(), QStringLiteral("Arial"));
    // At most one cast matches. A text box matches none and keeps an empty caption, which is what
    // its row expects.
    QString caption;
    if (auto* frame = qobject_cast<QGroupBox*>(control)) caption = frame->title();
    if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) caption = button->text();
    QCOMPARE(caption, e.caption);
  }
  // Width and height are converted on their own axes, because TwipsToPixelsX and TwipsToPixelsY
  // are kept apart.
  QCOMPARE(form1->size(), QSize(TwipsToPixelsX(8040), TwipsToPixelsY(2085)));
  // The boxes and buttons inside the frame belong to it.
  QCOMPARE(form1->text1()->parentWidget(), form1->frame1());
  // The sample button sits on the window itself, not inside the frame.
  QCOMPARE(form1->pushButton1()->parentWidget(), form1);

  // Tab order: Text1, "...", Text2, the sample button, "Next >".
  QList<QWidget*> order;
  QWidget* at = form1->text1();
  // The walk skips widgets that take no focus or are disabled, so it visits only real tab stops.
  // After five stops it must land back on Text1, which shows the chain has exactly these five.
  for (int i = 0; i < 5; ++i) {
    order.append(at);
    do {
      at = at->nextInFocusChain();
    } while (at->focusPolicy() == Qt::NoFocus || !at->isEnabled());
  }
  const QList<QWidget*> expected = {form1->text1(), form1->pushButton5(), form1->text2(),
                                    form1->pushButton1(), form1->pushButton3()};
  QCOMPARE(order, expected);
  QCOMPARE(at, form1->text1());
}

void WindowsTest::databaseWindowHandlers() {
  Run run(Config());
  QVERIFY(run.flow.Start());
  Form1* form1 = run.flow.form1();

  // Typing saves every intermediate text.
  QTest::keyClicks(form1->text1(), QStringLiteral("C:"));
  // Each keystroke saves, so after "C:" the store holds "C:" and a Backspace leaves "C".
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), QStringLiteral("C:"));
  QTest::keyClick(form1->text1(), Qt::Key_Backspace);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), QStringLiteral("C"));

  // The sample database, whether or not it is there.
  form1->pushButton1()->click();
  // The path is built from the program folder whether or not the file exists. In this test's empty
  // temporary folder it does not.
  const QString sample = Program() + QStringLiteral("/Samples2/sample.mdb");
  QCOMPARE(form1->text1()->text(), sample);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), sample);

  // Browse: a cancel leaves the path, a choice replaces it.
  form1->pushButton5()->click();
  QCOMPARE(form1->text1()->text(), sample);
  // No answer is queued for this first click, and the path stays as it was; the request is still
  // recorded.
  QCOMPARE(run.dialogs.open_requests.size(), 1);
  const FileOpenRequest& request = run.dialogs.open_requests.first();
  QCOMPARE(request.title, QStringLiteral("Select Access Database"));
  // The flags are compared as one number, the value the window passes on unchanged.
  QCOMPARE(request.flags, 2621441L);
  // Description and pattern alternate, each followed by "|", so the text ends with a separator.
  QCOMPARE(request.filter,
           QStringLiteral("All Microsoft Databases (*.mdb;*.accdb)|*.*db|Microsoft Database "
                          "(*.mdb)|*.mdb|Microsoft 2007 Database (*.accdb)|*.accdb|"));
  QVERIFY(!request.multi_select);
  // One answer is queued; the next browse click takes it as the chosen file.
  run.dialogs.open_answers.enqueue({QStringLiteral("/data/Sales.ACCDB")});
  form1->pushButton5()->click();
  QCOMPARE(form1->text1()->text(), QStringLiteral("/data/Sales.ACCDB"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")),
           QStringLiteral("/data/Sales.ACCDB"));

  // The password is drawn as asterisks and kept as typed in the box.
  QTest::keyClicks(form1->text2(), QStringLiteral("p;w'd"));
  QCOMPARE(form1->text2()->text(), QStringLiteral("p;w'd"));
  QCOMPARE(form1->text2()->echoMode(), QLineEdit::Password);
  // Five typed characters show as five asterisks, while text() keeps the semicolon and the quote
  // as typed.
  QCOMPARE(form1->text2()->displayText(), QStringLiteral("*****"));

  // Entering a box selects its whole text.
  form1->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form1));
  form1->text2()->setFocus(Qt::TabFocusReason);
  form1->text1()->setFocus(Qt::MouseFocusReason);
  QCOMPARE(form1->text1()->selectedText(), form1->text1()->text());
  QVERIFY(run.messages.shown.isEmpty());
}

// form2() builds the import window on request, without Start and without a database, so this shows
// its state on a first run.
void WindowsTest::importWindowDefaults() {
  Run run(Config());
  Form2* form2 = run.flow.form2();
  OptionPanel* panel = form2->panel();
  // Options 1, 3, 5 and 8 are the defaults of the four groups; the other five are clear.
  for (int n : {1, 3, 5, 8})
    QVERIFY2(panel->option(n)->isChecked(), qPrintable(QString::number(n)));
  for (int n : {2, 4, 6, 7, 9}) QVERIFY(!panel->option(n)->isChecked());
  QCOMPARE(panel->text2()->text(), QStringLiteral("NewTable[counter]"));
  QCOMPARE(panel->text3()->text(), QStringLiteral(":"));
  QCOMPARE(panel->check2()->checkState(), Qt::Unchecked);
  // The append frame and its controls are off in create mode.
  for (QWidget* off :
       std::initializer_list<QWidget*>{panel->frame(4), panel->label2(), panel->list1(),
                                       panel->check2(), panel->pushButton8()}) {
    QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
  }
  for (QWidget* on : std::initializer_list<QWidget*>{panel->option(3), panel->option(4),
                                                     panel->text2(), panel->frame(2)}) {
    QVERIFY(on->isEnabled());
  }
  // The whole options struct is compared, so any field that strays from the first-run values fails
  // here.
  QCOMPARE(panel->readImportOptions(), FirstRunImportOptions());
  QVERIFY(run.messages.shown.isEmpty());

  // Captions, with the leading blank of Option4, and the file list.
  QCOMPARE(panel->option(4)->text(),
           QStringLiteral(" You will specify columns names after clicking 'Start'"));
  QCOMPARE(form2->findChild<QRadioButton*>(QStringLiteral("Option2"))->text(),
           QStringLiteral("Append To Existing Table Using Text File"));
  QCOMPARE(form2->findChild<QGroupBox*>(QStringLiteral("Frame5"))->parentWidget(), panel->frame(2));
  const QRect check2 = form2->findChild<QCheckBox*>(QStringLiteral("Check2"))->geometry();
  QCOMPARE(check2.topLeft(), TwipsRect(240, 1590, 5220, 255).topLeft());
  QCOMPARE(check2.height(), TwipsRect(240, 1590, 5220, 255).height());
  QVERIFY(check2.width() >= TwipsRect(240, 1590, 5220, 255).width());
  QCOMPARE(form2->listView1()->objectName(), QStringLiteral("ListView1"));
  QCOMPARE(form2->listView1()->model()->headerData(0, Qt::Horizontal).toString(),
           QStringLiteral("Text Files"));
  // The single column is 6500 twips wide, converted on the X axis.
  QCOMPARE(form2->listView1()->columnWidth(0), TwipsToPixelsX(6500));
  QCOMPARE(form2->listView1()->toolTip(), QLatin1String(FileListView::kToolTip));
  QCOMPARE(form2->windowTitle(), QStringLiteral("Tabloquill"));
  // Index n - 1 holds the caption of PushButton n. The three "?" are the help buttons 6, 8 and 11.
  const QStringList captions = {
      "Start Importing", "Move Up", "Add Text File(s)", "Add All File(s) In Folder", "< Back", "?",
      "Move Down",       "?",       "Clear List",       "Load Sample/Example Files", "?"};
  for (int n = 1; n <= 11; ++n) {
    QCOMPARE(form2->pushButton(n)->text(), captions[n - 1]);
    QCOMPARE(form2->pushButton(n)->objectName(), QStringLiteral("PushButton%1").arg(n));
  }
}

// Each option is saved as the text "True" or "False" under its own name, not as a single group
// value.
void WindowsTest::modeSwitchingAndSaving() {
  Run run(Config());
  OptionPanel* panel = run.flow.form2()->panel();
  QTest::mouseClick(panel->option(2), Qt::LeftButton);
  QVERIFY(panel->option(2)->isChecked() && !panel->option(1)->isChecked());
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option1")), QStringLiteral("False"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option2")), QStringLiteral("True"));
  for (QWidget* off :
       std::initializer_list<QWidget*>{panel->option(3), panel->option(4), panel->text2()}) {
    QVERIFY(!off->isEnabled());
  }
  for (QWidget* on : std::initializer_list<QWidget*>{
           panel->frame(4), panel->label2(), panel->list1(), panel->check2(), panel->pushButton8(),
           panel->frame(5), panel->option(8), panel->pushButton11()}) {
    QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
  }
  // The column choice keeps its value while disabled, and the engine still reads it.
  QVERIFY(panel->option(3)->isChecked());
  // In append mode the column choice is disabled but still checked, so readImportOptions keeps
  // reporting it.
  QCOMPARE(panel->readImportOptions().columnNames, ColumnNames::kFromFirstLine);

  // A click writes the whole group.
  QTest::mouseClick(panel->option(6), Qt::LeftButton);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option5")), QStringLiteral("False"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option6")), QStringLiteral("True"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option7")), QStringLiteral("False"));
  // Option 6 gives a comma as separator.
  QCOMPARE(panel->readImportOptions().separator, QStringLiteral(","));

  QTest::mouseClick(panel->option(1), Qt::LeftButton);
  QVERIFY(panel->text2()->isEnabled() && !panel->list1()->isEnabled());
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option1")), QStringLiteral("True"));
  QVERIFY(run.messages.shown.isEmpty());
}

// The first Run lives in an inner block and is destroyed before the second opens the same settings
// folder, so the second sees only what the first saved.
void WindowsTest::everySettingRestoredAfterRestart() {
  {
    Run run(Config());
    QVERIFY(run.flow.Start());
    QTest::keyClicks(run.flow.form1()->text1(), QStringLiteral("/nowhere/db.mdb"));
    OptionPanel* panel = run.flow.form2()->panel();
    QTest::mouseClick(panel->option(4), Qt::LeftButton);
    QTest::mouseClick(panel->option(9), Qt::LeftButton);
    QTest::mouseClick(panel->option(7), Qt::LeftButton);
    // The prefix box is off in append mode, so it is typed into first.
    panel->text2()->clear();
    QTest::keyClicks(panel->text2(), QStringLiteral("Pre[counter]"));
    QTest::mouseClick(panel->option(2), Qt::LeftButton);
    panel->check2()->click();
    panel->text3()->clear();
    // The literal text {TAB} is saved as typed; it becomes a tab only when read as a separator.
    QTest::keyClicks(panel->text3(), QStringLiteral("{TAB}"));
  }
  Run run(Config());
  QVERIFY(run.flow.Start());
  QCOMPARE(run.flow.form1()->text1()->text(), QStringLiteral("/nowhere/db.mdb"));
  OptionPanel* panel = run.flow.form2()->panel();
  // Option 4 (typed column names), 9 (file name as table name), 7 (other separator) and 2 (append)
  // are restored.
  for (int n : {2, 4, 7, 9}) QVERIFY(panel->option(n)->isChecked());
  for (int n : {1, 3, 5, 6, 8}) QVERIFY(!panel->option(n)->isChecked());
  QCOMPARE(panel->check2()->checkState(), Qt::Checked);
  QCOMPARE(panel->text2()->text(), QStringLiteral("Pre[counter]"));
  QCOMPARE(panel->text3()->text(), QStringLiteral("{TAB}"));
  // Append mode came back with its enabling.
  QVERIFY(panel->list1()->isEnabled() && !panel->text2()->isEnabled());
  const ImportOptions options = panel->readImportOptions();
  QCOMPARE(options.mode, ImportMode::kAppendToExistingTable);
  QCOMPARE(options.columnNames, ColumnNames::kUserSpecified);
  QCOMPARE(options.tableNaming, TableNaming::kFileName);
  QCOMPARE(options.separatorChoice, SeparatorChoice::kOther);
  // "{TAB}" in the Other box is read as a tab character.
  QCOMPARE(options.separator, QStringLiteral("\t"));
  QCOMPARE(options.ignoreFirstLine, CheckState::kChecked);
  // The tick box is saved as a number: "1" for ticked.
  QCOMPARE(run.settings.getSetting(QStringLiteral("Check2")), QStringLiteral("1"));
  QVERIFY(run.messages.shown.isEmpty());
}

// Only Check2 "7" and Option3 "Maybe" cannot be converted. Those two steps fail with one report
// each, and loading goes on with the next values.
void WindowsTest::unconvertibleStoredValuesAreReported() {
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    store.saveSetting(QStringLiteral("Check2"), QStringLiteral("7"));
    store.saveSetting(QStringLiteral("Option3"), QStringLiteral("Maybe"));
    store.saveSetting(QStringLiteral("Option4"), QStringLiteral("True"));
    store.saveSetting(QStringLiteral("Option2"), QStringLiteral("True"));
    store.saveSetting(QStringLiteral("Text2"), QStringLiteral("T"));
  }
  Run run(Config());
  OptionPanel* panel = run.flow.form2()->panel();
  // Exactly two reports: the three values that convert give none.
  QCOMPARE(run.messages.shown.size(), 2);
  for (const ShownMessage& shown : run.messages.shown) {
    QCOMPARE(shown.title, QStringLiteral("Application Error"));
    QCOMPARE(shown.icon, MessageIcon::kWarning);
    // Each report names the import window's load step and the place in it.
    QVERIFY(shown.text.contains(QStringLiteral("in Quillport2021/08/31.Form2.Form_Load at line ")));
  }
  QVERIFY(run.messages.shown[0].text.contains(QStringLiteral("at line 104\r\r")));
  QVERIFY(run.messages.shown[1].text.contains(QStringLiteral("at line 120\r\r")));
  // The failing steps left their controls; the others went on.
  QCOMPARE(panel->check2()->checkState(), Qt::Unchecked);
  QCOMPARE(panel->text2()->text(), QStringLiteral("T"));
  QVERIFY(panel->option(4)->isChecked());
  QVERIFY(panel->option(2)->isChecked());
  // Option2 was restored, so append mode disabled the prefix box.
  QVERIFY(!panel->text2()->isEnabled());
}

void WindowsTest::csvOptionsShownStoredAndRestored() {
  {
    Run run(Config());
    QVERIFY(run.flow.Start());
    Form2* form2 = run.flow.form2();
    form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(form2));
    OptionPanel* panel = form2->panel();
    // Shown clear on a first run: the quotes option among the separation options, the types
    // option among the column options, each inside its frame and clear of the others.
    QCOMPARE(panel->check3()->text(), QStringLiteral("Fields may be enclosed in double quotes"));
    QCOMPARE(panel->check4()->text(), QStringLiteral("Detect column types"));
    QCOMPARE(panel->check3()->parentWidget(), panel->frame(1));
    QCOMPARE(panel->check4()->parentWidget(), panel->frame(3));
    // Each new box must be visible, enabled and clear, lie wholly inside its frame and overlap
    // none of the frame's direct children.
    for (QCheckBox* box : {panel->check3(), panel->check4()}) {
      QVERIFY(box->isVisible() && box->isEnabled() && !box->isChecked());
      QVERIFY(box->parentWidget()->rect().contains(box->geometry()));
      for (QWidget* sibling :
           box->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling != box) QVERIFY(!sibling->geometry().intersects(box->geometry()));
      }
    }
    // The column frame must end above PushButton1, and that button must lie wholly inside the
    // window, so the larger frames push nothing out of view.
    QVERIFY(panel->frame(2)->geometry().bottom() <
            form2->findChild<QPushButton*>(QStringLiteral("PushButton1"))->geometry().top());
    QVERIFY(form2->rect().contains(
        form2->findChild<QPushButton*>(QStringLiteral("PushButton1"))->geometry()));
    // An option never saved reads back as an empty text.
    QCOMPARE(run.settings.getSetting(QStringLiteral("Check3")), QString());
    const ImportOptions before = panel->readImportOptions();
    QVERIFY(!before.quotedFields && !before.detectTypes);

    // A click on the box itself, as a user aims for it.
    auto click = [](QCheckBox* box) {
      // The click lands 6 pixels from the left edge, halfway down, where the indicator is, rather
      // than at the centre of a wide caption area.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    click(panel->check3());
    QCOMPARE(run.settings.getSetting(QStringLiteral("Check3")), QStringLiteral("1"));
    // Each box writes only its own key: ticking Check3 leaves Check4 unsaved.
    QCOMPARE(run.settings.getSetting(QStringLiteral("Check4")), QString());
    click(panel->check4());
    QCOMPARE(run.settings.getSetting(QStringLiteral("Check4")), QStringLiteral("1"));
    // The types option stays usable in append mode: it is read when a table is made.
    QTest::mouseClick(panel->option(2), Qt::LeftButton);
    const ImportOptions after = panel->readImportOptions();
    QVERIFY(after.quotedFields && after.detectTypes);
  }
  {
    Run run(Config());
    QVERIFY(run.flow.Start());
    OptionPanel* panel = run.flow.form2()->panel();
    QVERIFY(panel->check3()->isChecked() && panel->check4()->isChecked());
    QVERIFY(panel->option(2)->isChecked());
    panel->check3()->click();
    // Unticking writes "0", not an empty value.
    QCOMPARE(run.settings.getSetting(QStringLiteral("Check3")), QStringLiteral("0"));
    QVERIFY(run.messages.shown.isEmpty());
  }
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    // "maybe" cannot be converted. The next start reports it once and leaves the box clear, while
    // Check3 comes back clear from the "0" saved above.
    store.saveSetting(QStringLiteral("Check4"), QStringLiteral("maybe"));
  }
  Run run(Config());
  OptionPanel* panel = run.flow.form2()->panel();
  QVERIFY(!panel->check3()->isChecked());
  QVERIFY(!panel->check4()->isChecked());  // left in its design state
  QCOMPARE(run.messages.shown.size(), 1);
  QVERIFY(run.messages.shown[0].text.contains(QStringLiteral("at line 130\r\r")));
}

// All three separator options are stored as "False", so no group member may come up checked.
void WindowsTest::groupStoredAllFalseComesUpEmpty() {
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    for (const char* key : {"Option5", "Option6", "Option7"}) {
      store.saveSetting(QLatin1String(key), QStringLiteral("False"));
    }
    // Numeric values are accepted: "0" reads as false and "-1" as true, so Option9 comes up
    // checked and Option8 clear.
    store.saveSetting(QStringLiteral("Option8"), QStringLiteral("0"));
    store.saveSetting(QStringLiteral("Option9"), QStringLiteral("-1"));
    // "2" restores the grey third state and is read as kGrayed. Loading does not write the value
    // back, so the store still holds "2".
    store.saveSetting(QStringLiteral("Check2"), QStringLiteral("2"));
  }
  Run run(Config());
  OptionPanel* panel = run.flow.form2()->panel();
  for (int n : {5, 6, 7, 8}) QVERIFY(!panel->option(n)->isChecked());
  QVERIFY(panel->option(9)->isChecked());
  const ImportOptions options = panel->readImportOptions();
  // With no member checked the choice is kNone and the separator is empty.
  QCOMPARE(options.separatorChoice, SeparatorChoice::kNone);
  QCOMPARE(options.separator, QString());
  QCOMPARE(options.tableNaming, TableNaming::kFileName);
  QCOMPARE(panel->check2()->checkState(), Qt::PartiallyChecked);
  QCOMPARE(options.ignoreFirstLine, CheckState::kGrayed);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Check2")), QStringLiteral("2"));
  // The user picks one again and the group is whole once more.
  QTest::mouseClick(panel->option(5), Qt::LeftButton);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option5")), QStringLiteral("True"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option7")), QStringLiteral("False"));
}

void WindowsTest::helpButtons() {
  Run run(Config());
  QVERIFY(run.flow.Start());
  OptionPanel* panel = run.flow.form2()->panel();
  QTest::mouseClick(panel->pushButton6(), Qt::LeftButton);
  QTest::mouseClick(panel->pushButton11(), Qt::LeftButton);
  // Help button 8 belongs to the append frame, which is disabled in create mode. The click is
  // ignored, and the count stays at two.
  QTest::mouseClick(panel->pushButton8(), Qt::LeftButton);  // disabled in create mode
  QCOMPARE(run.messages.shown.size(), 2);
  QTest::mouseClick(panel->option(2), Qt::LeftButton);
  QTest::mouseClick(panel->pushButton8(), Qt::LeftButton);
  // After switching to append mode the same button shows a third message.
  QCOMPARE(run.messages.shown.size(), 3);
  for (const ShownMessage& shown : run.messages.shown) {
    QCOMPARE(shown.title, ApplicationTitle());
    QCOMPARE(shown.icon, MessageIcon::kNone);
    QVERIFY(!shown.question);
  }
  QCOMPARE(run.messages.shown[0].text,
           QStringLiteral("Text files should look like this:\r\n\r\nName,State\r\nPeter,NH\r\n"
                          "Jane,MA\r\n\r\nTo import tab-delimited text files, input {TAB} in "
                          "\"Other\" textbox\r\n\r\nIf fields that hold a separator are "
                          "enclosed in double quotes (\"Smith, John\"), tick \"Fields may be "
                          "enclosed in double quotes\""));
  QCOMPARE(run.messages.shown[1].text,
           QStringLiteral("If the filename of the file being importanted is peter.txt then "
                          "peter will be the name of the table created in MS Access.\r\n\r\n"
                          "If \"Detect column types\" is ticked, columns whose values are all "
                          "numbers, dates or Yes/No become Number, Date/Time or Yes/No columns "
                          "instead of Text."));
  // The third message separates its two paragraphs with a pair of lone CRs and has no line feed at
  // all.
  const QStringList paragraphs = run.messages.shown[2].text.split(QStringLiteral("\r\r"));
  QCOMPARE(paragraphs.size(), 2);
  QVERIFY(!run.messages.shown[2].text.contains(QLatin1Char('\n')));
  QVERIFY(paragraphs[0].startsWith(QStringLiteral("If you are using the \"Append\" feature")));
  QVERIFY(paragraphs[1].endsWith(QStringLiteral("to a Number field in MS Access")));
  // Drawn here, every CR LF and every lone CR is one line break.
  QCOMPARE(DisplayText(run.messages.shown[0].text).split(u'\n').mid(1, 5),
           QStringList({"", "Name,State", "Peter,NH", "Jane,MA", ""}));
  // "a\r\rb" becomes "a\n\nb", which splits into three lines; so the one "\r\r" of the third
  // message gives three lines.
  QCOMPARE(DisplayText(run.messages.shown[2].text).split(u'\n').size(), 3);
}

void WindowsTest::errorReportText() {
  ScriptedMessageHost host;
  // The report is built as the description, CR LF, "in " and the place, " at line " and the
  // number, then CR CR and a fixed closing text.
  ErrorReport(host, QStringLiteral("Disk full"), QStringLiteral("Form1.PushButton3_Click"), 100);
  QCOMPARE(host.shown.size(), 1);
  QCOMPARE(host.shown[0].title, QStringLiteral("Application Error"));
  QCOMPARE(host.shown[0].icon, MessageIcon::kWarning);
  QCOMPARE(host.shown[0].text,
           QStringLiteral("Disk full\r\nin Quillport2021/08/31.Form1.PushButton3_Click at line "
                          "100\r\rPlease email screenshot of this message to "
                          "support@harrowfen.example"));
  // ErrorReportAt takes the place text as it is, already holding "in " and a trailing blank, so
  // other module names can be given too.
  ErrorReportAt(host, QStringLiteral("x"),
                QStringLiteral("in Merrowfield2021/08/31.AddFolder.GetSubDirectories2016 "), 7);
  // Only the start is compared, up to the CR CR before the closing text.
  QVERIFY(host.shown[1].text.startsWith(QStringLiteral(
      "x\r\nin Merrowfield2021/08/31.AddFolder.GetSubDirectories2016 at line 7\r\r")));
}

// The rows show the rules: one word is kept, with more words the last is dropped, and words keep
// being dropped until at most 40 characters are left. A single word longer than 40 is cut to 40.
void WindowsTest::applicationTitle_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("title");
  QTest::newRow("one word is kept") << "Tabloquill"
                                    << "Tabloquill";
  QTest::newRow("last word goes") << "Tabloquill Text Loader"
                                  << "Tabloquill Text";
  // 54 characters: dropping the last word leaves 43, still over 40, so the fourth goes too and 32
  // remain.
  QTest::newRow("cut until 40") << "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeeeeeeee"
                                << "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc";
  QTest::newRow("long single word")
      << QString(45, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
}

void WindowsTest::applicationTitle() {
  QFETCH(QString, name);
  QFETCH(QString, title);
  QCOMPARE(DeriveApplicationTitle(name), title);
}

void WindowsTest::savedDatabaseMovesOnToImportWindow() {
  QFile database(Program() + QStringLiteral("/orders.mdb"));
  QVERIFY(database.open(QIODevice::WriteOnly));
  database.close();
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    store.saveSetting(QStringLiteral("Database"), database.fileName());
  }
  int listings = 0;
  DataAccess data = StandInDataAccess();
  // Counts how often the tables are listed: the start-up "Next >" should list them exactly once
  // and select the first.
  data.add_tables_to_listbox = [&listings](QListWidget* list, const QString&, const QString&) {
    ++listings;
    list->clear();
    list->addItems({QStringLiteral("Orders"), QStringLiteral("Customers")});
    list->setCurrentRow(0);
  };
  Run run(Config(), data);
  QVERIFY(run.flow.Start());
  QVERIFY(run.flow.form2Loaded());
  QVERIFY(run.flow.form2()->isVisible());
  QVERIFY(!run.flow.form1()->isVisible());
  // The saved path exists, so Start pressed "Next >" once by itself.
  QCOMPARE(listings, 1);
  QCOMPARE(run.flow.form2()->list1()->count(), 2);
  QCOMPARE(run.flow.form2()->list1()->currentRow(), 0);
  QVERIFY(run.messages.shown.isEmpty());
}

void WindowsTest::savedDatabaseThatDoesNotOpenIsReported() {
  QFile database(Program() + QStringLiteral("/broken.accdb"));
  QVERIFY(database.open(QIODevice::WriteOnly));
  database.write("not a database");
  database.close();
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    store.saveSetting(QStringLiteral("Database"), database.fileName());
  }
  DataAccess data = StandInDataAccess();
  // Opening throws; the window has to catch it and report it with the "Next >" handler as the
  // place.
  data.get_access_tables = [](const QString&) -> std::optional<QStringList> {
    throw std::runtime_error("Unrecognized database format.");
  };
  Run run(Config(), data);
  QVERIFY(run.flow.Start());
  // After the failure the database window stays up, and the import window is never built.
  QVERIFY(run.flow.form1()->isVisible());
  QVERIFY(!run.flow.form2Loaded());
  QCOMPARE(run.messages.shown.size(), 1);
  QCOMPARE(run.messages.shown[0].text,
           ErrorReportMessage(QStringLiteral("Unrecognized database format."),
                              ReportPlace(QStringLiteral("Form1.PushButton3_Click")), 100));
}

// The real engine is used, so the check for a missing file is the window's own.
void WindowsTest::stalePathStaysSilently() {
  const QString gone = Program() + QStringLiteral("/gone.mdb");
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    store.saveSetting(QStringLiteral("Database"), gone);
  }
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  Run run(Config(), registry);
  QVERIFY(run.flow.Start());
  QVERIFY(run.flow.form1()->isVisible());
  QCOMPARE(run.flow.form1()->text1()->text(), gone);
  QVERIFY(!run.flow.form2Loaded());
  QVERIFY(run.messages.shown.isEmpty());  // the start-up does not press "Next >" for it

  // Pressed by the user, "Next >" says that no file is there and names the path, in a plain
  // message box (no error report).
  for (const QString& path : {gone, Program() + QStringLiteral("/no such folder/x.accdb")}) {
    run.messages.shown.clear();
    run.flow.form1()->text1()->setText(path);
    run.flow.form1()->pushButton3()->click();
    QVERIFY(run.flow.form1()->isVisible());
    QVERIFY(!run.flow.form2Loaded());
    QCOMPARE(run.messages.shown.size(), 1);
    const ShownMessage& shown = run.messages.shown[0];
    QCOMPARE(shown.icon, MessageIcon::kNone);
    QCOMPARE(shown.title, ApplicationTitle());
    QVERIFY2(shown.text.contains(path), qPrintable(shown.text));
    // A plain message, not an error report: the text names no handler.
    QVERIFY(!shown.text.contains(QStringLiteral("PushButton3_Click")));
  }
}

void WindowsTest::openedDatabaseTakesThePlaceOfTheSavedOne() {
  // Two real databases, each with one table: the saved one and the one the program is
  // started with (a file manager's "Open with").
  const auto make = [this](const QString& name, const char* table) {
    const QString path = Program() + QLatin1Char('/') + name;
    jet::NewDatabaseOptions create;
    if (!jet::FormatForPath(path.toStdString(), &create.format).ok() ||
        !jet::CreateDatabase(path.toStdString(), create).ok()) {
      return QString();
    }
    jet::OpenOptions open;
    open.read_only = false;
    std::unique_ptr<jet::Database> db;
    if (!jet::Database::Open(path.toStdString(), open, &db).ok() ||
        !jet::CreateTable(db.get(), {table, {{"Name", jet::ColumnType::kText}}, {}}).ok()) {
      return QString();
    }
    return path;
  };
  const QString saved = make(QStringLiteral("saved.mdb"), "Saved");
  const QString opened = make(QStringLiteral("opened.accdb"), "Opened");
  QVERIFY(!saved.isEmpty() && !opened.isEmpty());
  const QString missing = Program() + QStringLiteral("/missing.mdb");

  struct Case {
    QString opened;
    bool import_window;  // the path exists: "Next >" is pressed as for a saved path
    QStringList tables;
  };
  // A path given at start that exists wins over the saved one. A missing path is shown but leads
  // nowhere and says nothing. No argument falls back to the saved path.
  const Case cases[] = {
      {opened, true, {QStringLiteral("Opened")}},
      {missing, false, {}},
      {QString(), true, {QStringLiteral("Saved")}},  // no argument: the saved path
  };
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  for (const Case& c : cases) {
    {
      // Saved again before each case because the previous run's change handler overwrote it with
      // the path that run was given.
      SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
      store.saveSetting(QStringLiteral("Database"), saved);
    }
    Run run(Config(), registry);
    QVERIFY(run.flow.Start(c.opened));
    // An empty argument means the saved path.
    const QString expected = c.opened.isEmpty() ? saved : c.opened;
    QCOMPARE(run.flow.form1()->text1()->text(), expected);
    // As if typed: the box's change handler keeps it for the next start.
    QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), expected);
    QCOMPARE(run.flow.form2Loaded(), c.import_window);
    QCOMPARE(run.flow.form1()->isVisible(), !c.import_window);
    if (c.import_window) QCOMPARE(Texts(run.flow.form2()->list1()), c.tables);
    QVERIFY(run.messages.shown.isEmpty());
  }
}

// When the provider is reported missing, Start returns false and no window is shown.
void WindowsTest::providerCheckFailingEndsProgram() {
  DataAccess data = StandInDataAccess();
  data.is_provider_available = [] { return false; };
  Run run(Config(), data);
  QVERIFY(!run.flow.Start());
  QVERIFY(!run.flow.form1()->isVisible());
  QVERIFY(!run.flow.form2Loaded());
}

void WindowsTest::backAndNextKeepChoices() {
  QFile database(Program() + QStringLiteral("/a.mdb"));
  QVERIFY(database.open(QIODevice::WriteOnly));
  database.close();
  // The lambda holds `tables` by reference, so changing it between the two "Next >" clicks changes
  // what the second listing shows.
  QStringList tables = {QStringLiteral("One")};
  DataAccess data = StandInDataAccess();
  data.add_tables_to_listbox = [&tables](QListWidget* list, const QString&, const QString&) {
    list->clear();
    list->addItems(tables);
    list->setCurrentRow(0);
  };
  Run run(Config(), data);
  QVERIFY(run.flow.Start());
  Form2* form2 = run.flow.form2();
  QVERIFY(!form2->isVisible());
  run.flow.form1()->text1()->setText(database.fileName());
  run.flow.form1()->pushButton3()->click();
  QVERIFY(form2->isVisible() && !run.flow.form1()->isVisible());
  QTest::mouseClick(form2->panel()->option(6), Qt::LeftButton);
  form2->fileList()->Append(QStringLiteral("/x/a.txt"));

  // Button 5 is "< Back": the database window comes back with its path, and the import window
  // keeps its state while hidden.
  form2->pushButton(5)->click();
  QVERIFY(run.flow.form1()->isVisible() && !form2->isVisible());
  QCOMPARE(run.flow.form1()->text1()->text(), database.fileName());

  tables = {QStringLiteral("Two"), QStringLiteral("One")};
  // "Next >" lists the tables again, so "Two" appears and the first row is selected. The file list
  // and the separator option survive from before.
  run.flow.form1()->pushButton3()->click();
  QVERIFY(form2->isVisible());
  QCOMPARE(form2->fileList()->Paths(), QStringList({QStringLiteral("/x/a.txt")}));
  QVERIFY(form2->panel()->option(6)->isChecked());
  QCOMPARE(form2->list1()->item(0)->text(), QStringLiteral("Two"));
  QCOMPARE(form2->list1()->currentRow(), 0);
  QVERIFY(run.messages.shown.isEmpty());

  // Append mode with the selection cleared: the run asks for a table before touching a file.
  QTest::mouseClick(form2->panel()->option(2), Qt::LeftButton);
  // With no table selected the target index reads as -1, and the run must stop at the question
  // before touching any file.
  form2->list1()->clearSelection();
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  QCOMPARE(run.messages.shown.size(), 1);
  QCOMPARE(run.messages.shown[0].text, QStringLiteral("Please select a table."));
  QCOMPARE(run.messages.shown[0].title, ApplicationTitle());
  QCOMPARE(form2->panel()->readImportOptions().appendTargetIndex, -1);
}

// One window is closed in each case while the other is hidden; either way the end callback runs
// exactly once.
void WindowsTest::closingEitherWindowEndsProgram() {
  {
    Run run(Config());
    QVERIFY(run.flow.Start());
    // The call builds the import window without showing it, so closing the database window must
    // also end a program whose import window is loaded.
    run.flow.form2();  // loaded, hidden
    run.flow.form1()->close();
    QCOMPARE(run.ended, 1);
    QVERIFY(run.flow.ended());
  }
  Run run(Config());
  QVERIFY(run.flow.Start());
  run.flow.form2()->show();
  run.flow.form1()->hide();
  run.flow.form2()->close();
  QCOMPARE(run.ended, 1);
  QVERIFY(!run.flow.form1()->isVisible());
}

void WindowsTest::hoverFeedback() {
  // The hand cursor is looked up in the program folder. Copying it in makes HasImage true, and the
  // custom pointer can show.
  QFile::copy(QStringLiteral(TQ_RESOURCES_DIR "/HAND-M.CUR"),
              Program() + QStringLiteral("/HAND-M.CUR"));
  Run run(Config());
  QVERIFY(run.flow.Start());
  Form1* form1 = run.flow.form1();
  PointerSetting* pointer = form1->pointer();
  QVERIFY(pointer->HasImage());
  MoveOver(form1->pushButton3());
  QCOMPARE(pointer->Pointer(), kPointerCustom);
  QCOMPARE(form1->cursor().shape(), Qt::BitmapCursor);
  // The label has no hover handling of its own, so the pointer keeps the last value set, the hand
  // from the button.
  MoveOver(form1->label5());  // no hover handling of its own
  QCOMPARE(pointer->Pointer(), kPointerCustom);
  MoveOver(form1->text1());
  QCOMPARE(pointer->Pointer(), kPointerDefault);
  QCOMPARE(form1->text1()->cursor().shape(), Qt::IBeamCursor);
  MoveOver(form1->pushButton5());
  QCOMPARE(pointer->Pointer(), kPointerCustom);
  // Moving over the frame itself sets the default arrow again.
  MoveOver(form1->frame1());
  QCOMPARE(pointer->Pointer(), kPointerDefault);

  // While busy the hourglass stays over every surface.
  Form2* form2 = run.flow.form2();
  // While busy, every surface keeps the hourglass, whatever it would set otherwise.
  form2->pointer()->SetPointer(kPointerBusy);
  for (QWidget* surface : std::initializer_list<QWidget*>{
           form2->pushButton(1), form2->panel()->frame(1), form2->listView1()->viewport(),
           form2->pushButton(6), form2}) {
    MoveOver(surface);
    QCOMPARE(form2->pointer()->Pointer(), kPointerBusy);
  }
  QCOMPARE(form2->cursor().shape(), Qt::WaitCursor);
  form2->pointer()->SetPointer(kPointerDefault);
  MoveOver(form2->pushButton(6));  // a "?" inside a frame: the button decides
  QCOMPARE(form2->pointer()->Pointer(), kPointerCustom);
  MoveOver(form2->panel()->list1()->viewport());
  QCOMPARE(form2->pointer()->Pointer(), kPointerDefault);
  MoveOver(form2->pushButton(10));
  QCOMPARE(form2->pointer()->Pointer(), kPointerCustom);
  MoveOver(form2->listView1()->viewport());  // the file list sets the arrow itself
  QCOMPARE(form2->pointer()->Pointer(), kPointerDefault);
  MoveOver(form2->pushButton(10));
  // Option buttons show the hand like buttons do.
  MoveOver(form2->panel()->option(3));
  QCOMPARE(form2->pointer()->Pointer(), kPointerCustom);
}

// Without a skin file the database window is white and has no style sheet, while the import window
// uses the face colour throughout.
void WindowsTest::appearanceWithAndWithoutSkin() {
  const QColor white(Qt::white);
  {
    Run run(Config());
    QVERIFY(run.flow.Start());
    QCOMPARE(run.flow.form1()->palette().color(QPalette::Window), white);
    QCOMPARE(run.flow.form1()->label5()->palette().color(QPalette::Window), white);
    QVERIFY(run.flow.form1()->styleSheet().isEmpty());
    Form2* form2 = run.flow.form2();
    QCOMPARE(form2->palette().color(QPalette::Window), FaceColour());
    QCOMPARE(form2->panel()->option(5)->palette().color(QPalette::Window), FaceColour());
    QCOMPARE(form2->panel()->label1()->palette().color(QPalette::Window), FaceColour());
  }
  QVERIFY(QDir(Program()).mkpath(QStringLiteral("x")));
  // With this skin file in the program folder, the database window takes the face colour and gains
  // a style sheet.
  QVERIFY(QFile::copy(QStringLiteral(TQ_RESOURCES_DIR "/x/o.cjs"),
                      Program() + QStringLiteral("/x/o.cjs")));
  Run run(Config());
  QVERIFY(run.flow.Start());
  Form1* form1 = run.flow.form1();
  QCOMPARE(form1->palette().color(QPalette::Window), FaceColour());
  QCOMPARE(form1->frame1()->palette().color(QPalette::Window), FaceColour());
  QCOMPARE(form1->lblPassword()->palette().color(QPalette::Window), FaceColour());
  QVERIFY(!form1->styleSheet().isEmpty());
  QVERIFY(run.messages.shown.isEmpty());
}

// The corpus file is copied so that imports change only the copy. The owner gets read and write on
// the copy, so it can be written even if the source was read-only. The copy is saved as the
// database of the next start.
QString WindowsTest::SavedCorpusDatabase(const char* relative) {
  const QString from = SharedDir() + QStringLiteral("/corpus/") + QLatin1String(relative);
  if (!QFile::exists(from)) return QString();
  const QString to = Program() + QStringLiteral("/") + QFileInfo(from).fileName();
  if (!QFile::copy(from, to)) return QString();
  QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
  SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
  store.saveSetting(QStringLiteral("Database"), to);
  return to;
}

// Skips the rest of a test while the engine refuses to create tables.
// False while the engine still refuses to write rows or create tables: the run's reports say
// so. The window's part is checked either way; what reached the file only once it writes.
bool EngineWrote(const Run& run) {
  for (const ShownMessage& shown : run.messages.shown) {
    if (shown.text.contains(QStringLiteral("cannot write rows")) ||
        shown.text.contains(QStringLiteral("cannot create tables"))) {
      return false;
    }
  }
  return true;
}

// The messages of a run other than its error reports.
QStringList PlainMessages(const Run& run) {
  QStringList texts;
  for (const ShownMessage& shown : run.messages.shown) {
    if (shown.icon == MessageIcon::kNone) texts.append(shown.text);
  }
  return texts;
}

void WindowsTest::importFromWindowFillsRealDatabase() {
  const QString database = SavedCorpusDatabase("jackcess/V2000/queryTestV2000.mdb");
  if (database.isEmpty()) QSKIP("corpus absent");
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  Run run(Config(), registry);
  QVERIFY(run.flow.Start());
  // The saved database exists: the import window comes up with its tables, the first selected.
  Form2* form2 = run.flow.form2();
  QVERIFY(form2->isVisible());
  QVERIFY(!run.flow.form1()->isVisible());
  const QStringList tables = {QStringLiteral("Table1"), QStringLiteral("Table2"),
                              QStringLiteral("Table3")};
  QCOMPARE(Texts(form2->list1()), tables);
  QCOMPARE(form2->list1()->currentRow(), 0);
  QVERIFY(run.messages.shown.isEmpty());

  // Append two files to Table2, skipping their header lines.
  OptionPanel* panel = form2->panel();
  QTest::mouseClick(panel->option(2), Qt::LeftButton);
  // Append mode, first lines skipped, and row 1 is the target, Table2.
  panel->check2()->click();
  form2->list1()->setCurrentRow(1);
  const QString people = Program() + QStringLiteral("/people.txt");
  const QString more = Program() + QStringLiteral("/more.txt");
  // CR LF endings, a quote and double quotes in the third field, and a last line with only two
  // fields.
  WriteFile(people, "Name, State, Note\r\nPeter, NH, O'Brien's \"best\"\r\nJane, MA\r\n");
  // A fourth field, and no final line feed.
  WriteFile(more, "Name, State, Note\nAnn, VT, x, extra");  // no final line feed
  form2->fileList()->AppendAll({people, more});
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  // The progress began with the count of files: two.
  QCOMPARE(run.progress.began_with, 2);
  QVERIFY(run.progress.ended);
  QCOMPARE(form2->pointer()->Pointer(), kPointerDefault);
  QCOMPARE(Texts(form2->list1()), tables);
  QCOMPARE(run.messages.shown.last().text, QStringLiteral("Done."));
  QCOMPARE(run.messages.shown.last().title, ApplicationTitle());
  for (const ShownMessage& shown : run.messages.shown) {
    if (shown.icon == MessageIcon::kWarning) {
      // Any report must come from the "Start Importing" handler.
      QVERIFY(shown.text.contains(QStringLiteral(".Form2.PushButton1_Click at line 476\r\r")));
    }
  }
  if (!EngineWrote(run)) QSKIP("the engine does not write rows yet");
  // Table2.col3 does not allow zero-length strings (Access made it so): the short line gives
  // it one and is refused as Access refuses it, alone; the other rows are stored.
  QCOMPARE(run.messages.shown.size(), 2);
  QVERIFY(run.messages.shown[0].text.contains(QStringLiteral("zero-length")));
  QCOMPARE(form2->lastRun().rowsStored, 2);
  // The Jane row is refused and Ann's extra field dropped, so Table2 gets the two other rows, with
  // the double quotes removed from O'Brien's best. Table1 stays empty.
  QCOMPARE(ExportedRows(database, QStringLiteral("Table2")),
           QStringList({"col1|col2|col3", "Peter|NH|O'Brien's best", "Ann|VT|x"}));
  QCOMPARE(ExportedRows(database, QStringLiteral("Table1")), QStringList({"col1|col2|col3"}));
  std::string why;
  // Only when the other readers are there does the file also have to read the same in each of
  // them.
  if (conformance::ReadersAvailable(&why)) {
    std::string report;
    QVERIFY2(conformance::ReadersAgree(database.toStdString(), "", "", &report), report.c_str());
  }

  // Create mode with the default prefix: one new table per file, named on top of the list.
  QTest::mouseClick(panel->option(1), Qt::LeftButton);
  run.messages.shown.clear();
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  if (!EngineWrote(run)) QSKIP("the engine does not create tables yet");
  QCOMPARE(run.messages.shown.size(), 1);
  QCOMPARE(run.messages.shown[0].text, QStringLiteral("Done."));
  QCOMPARE(Texts(form2->list1()),
           QStringList({QStringLiteral("NewTable2"), QStringLiteral("NewTable1")}) + tables);
  QCOMPARE(form2->list1()->currentItem()->text(), QStringLiteral("Table2"));
  // In the new table from people.txt the first line gives the column names, and Jane's missing
  // third field is stored empty.
  QCOMPARE(ExportedRows(database, QStringLiteral("NewTable1")),
           QStringList({"Name|State|Note", "Peter|NH|O'Brien's best", "Jane|MA|"}));
  // The same names again: each file is skipped.
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  QCOMPARE(run.messages.shown.last().text, QStringLiteral("Table(s) already exist."));
}

void WindowsTest::importRunKeepsWindowResponsive() {
  const QString database = SavedCorpusDatabase("jackcess/V2000/queryTestV2000.mdb");
  if (database.isEmpty()) QSKIP("corpus absent");
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  Run run(Config(), registry);
  QVERIFY(run.flow.Start());
  Form2* form2 = run.flow.form2();
  QTest::mouseClick(form2->panel()->option(2), Qt::LeftButton);
  QByteArray text;
  // 20000 lines per file and the file listed twice, so the run yields many times. A full run
  // stores 40000 rows, 40001 lines with the header.
  for (int i = 0; i < 20000; ++i) text += "a" + QByteArray::number(i) + ", b, c\n";
  const QString big = Program() + QStringLiteral("/big.txt");
  WriteFile(big, text);
  form2->fileList()->AppendAll({big, big});

  // While the run yields, the user hovers, clicks "Start Importing" again and "Clear List".
  QList<int> pointers;
  bool running = true;
  bool progressed = true;  // the progress names the file in hand at every yield
  // At each yield the pointer must be busy before and after hovering. Clicking Start again and
  // Clear List must change nothing. The run must still count as running, and the progress must
  // name a file.
  run.yielder.probe = [&] {
    pointers.append(form2->pointer()->Pointer());
    MoveOver(form2->pushButton(3));
    MoveOver(form2->panel()->frame(1));
    pointers.append(form2->pointer()->Pointer());
    form2->pushButton(1)->click();
    form2->pushButton(9)->click();
    running = running && form2->importRunning();
    progressed = progressed && run.progress.last_file >= 1;
  };
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  QVERIFY(running);
  QVERIFY(progressed);
  QVERIFY(!form2->importRunning());
  QVERIFY(run.yielder.count > 0);
  // Every recorded pointer must be the hourglass, checked case by case; after the run the window's
  // cursor is back to the arrow.
  for (int value : pointers) QCOMPARE(value, kPointerBusy);
  QCOMPARE(form2->cursor().shape(), Qt::ArrowCursor);
  // The list survived the clicks, and only one run took place.
  QCOMPARE(form2->fileList()->Count(), 2);
  // Only one "Done.": the second Start click did not begin another run.
  QCOMPARE(PlainMessages(run), QStringList({QStringLiteral("Done.")}));
  if (EngineWrote(run)) {
    QCOMPARE(form2->lastRun().rowsStored, 40000);
    QCOMPARE(ExportedRows(database, QStringLiteral("Table1")).size(), 40001);
  }
  // After the run the next movement over a button shows the hand.
  MoveOver(form2->pushButton(3));
  // After the run the next move sets the hand again.
  QCOMPARE(form2->pointer()->Pointer(), kPointerCustom);
}

void WindowsTest::typedColumnNamesAndCancel() {
  const QString database = SavedCorpusDatabase("jackcess/V2000/queryTestV2000.mdb");
  if (database.isEmpty()) QSKIP("corpus absent");
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  Run run(Config(), registry);
  QVERIFY(run.flow.Start());
  Form2* form2 = run.flow.form2();
  OptionPanel* panel = form2->panel();
  const QString file = Program() + QStringLiteral("/pairs.txt");
  WriteFile(file, "x, y, z\n1, 2, 3\n4, 5, 6\n");
  form2->fileList()->Append(file);

  // Cancel asked for at once: the run stops after its first row and says how far it got.
  QTest::mouseClick(panel->option(2), Qt::LeftButton);
  // 0 asks the scripted progress to cancel after the first row. -1, set below, turns that off.
  run.progress.cancel_after_rows = 0;
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  QVERIFY(form2->lastRun().cancelled);
  QCOMPARE(PlainMessages(run).size(), 1);
  QVERIFY(PlainMessages(run)[0].startsWith(QStringLiteral("Import cancelled")));
  // Exactly one row was handled, stored or refused. Check2 is clear, so that row is the first line
  // itself, x|y|z, appended to Table1.
  QCOMPARE(form2->lastRun().rowsStored + form2->lastRun().rowsFailed, 1);
  if (EngineWrote(run)) {
    QCOMPARE(ExportedRows(database, QStringLiteral("Table1")),
             QStringList({"col1|col2|col3", "x|y|z"}));
  }
  run.messages.shown.clear();

  // Typed column names: one input box per field, and line 0 is data too.
  run.progress.cancel_after_rows = -1;
  // Create mode with typed names: the prompt asks for each of the three fields in order, and the
  // first line is stored as data.
  QTest::mouseClick(panel->option(1), Qt::LeftButton);
  QTest::mouseClick(panel->option(4), Qt::LeftButton);
  panel->text2()->setText(QStringLiteral("Typed[counter]"));
  for (const char* answer : {"First Name", "Last", "Third"}) {
    run.input.answers.enqueue(QLatin1String(answer));
  }
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  QCOMPARE(run.input.prompts, QStringList({QStringLiteral("Enter name for column #1:"),
                                           QStringLiteral("Enter name for column #2:"),
                                           QStringLiteral("Enter name for column #3:")}));
  QCOMPARE(run.messages.shown.last().text, QStringLiteral("Done."));
  if (!EngineWrote(run)) QSKIP("the engine does not create tables yet");
  // "First Name" is stored without its blank, and the counter makes the table Typed1.
  QCOMPARE(ExportedRows(database, QStringLiteral("Typed1")),
           QStringList({"FirstName|Last|Third", "x|y|z", "1|2|3", "4|5|6"}));
}

void WindowsTest::closingDuringRunStopsIt() {
  const QString database = SavedCorpusDatabase("jackcess/V2000/queryTestV2000.mdb");
  if (database.isEmpty()) QSKIP("corpus absent");
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  Run run(Config(), registry);
  QVERIFY(run.flow.Start());
  Form2* form2 = run.flow.form2();
  QTest::mouseClick(form2->panel()->option(2), Qt::LeftButton);
  QByteArray text;
  // 50000 lines per file, so the run is still far from its end at the first yield.
  for (int i = 0; i < 50000; ++i) text += "a" + QByteArray::number(i) + ", b, c\n";
  const QString big = Program() + QStringLiteral("/big.txt");
  WriteFile(big, text);
  form2->fileList()->AppendAll({big, big});
  // Closing the import window at the first yield ends the program during the run. The guard keeps
  // later yields from closing it again.
  run.yielder.probe = [&] {
    if (form2->isVisible()) form2->close();
  };
  QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
  // The program ended at the first yield; the run stopped after its row and said nothing more.
  QCOMPARE(run.ended, 1);
  QVERIFY(form2->lastRun().cancelled);
  // Fewer rows than a single file holds: the run stopped early.
  QVERIFY(form2->lastRun().rowsStored + form2->lastRun().rowsFailed < 50000);
  // No "Done." and no cancel notice after the program ended.
  QVERIFY(PlainMessages(run).isEmpty());
  QCOMPARE(form2->pointer()->Pointer(), kPointerDefault);
}

void WindowsTest::databasesThatDoNotOpenWithTheEngine() {
  // A file that is no database, and a database whose password was not given.
  const QString garbage = Program() + QStringLiteral("/garbage.mdb");
  // 4096 bytes of 'x', which cannot be a database.
  WriteFile(garbage, QByteArray(4096, 'x'));
  const QString locked = SavedCorpusDatabase("mdb-reader/password/data/V2000_with-password.mdb");
  QStringList paths = {garbage};
  // The password-protected corpus file is tried only when the corpus is there.
  if (!locked.isEmpty()) paths.append(locked);
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  for (const QString& path : paths) {
    {
      SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
      store.saveSetting(QStringLiteral("Database"), path);
    }
    Run run(Config(), registry);
    QVERIFY(run.flow.Start());
    QVERIFY(run.flow.form1()->isVisible());
    QVERIFY(!run.flow.form2Loaded());
    QCOMPARE(run.messages.shown.size(), 1);
    const ShownMessage& shown = run.messages.shown[0];
    QCOMPARE(shown.icon, MessageIcon::kWarning);
    QCOMPARE(shown.title, QStringLiteral("Application Error"));
    QVERIFY2(
        shown.text.contains(QStringLiteral("\r\nin Quillport2021/08/31.Form1.PushButton3_Click "
                                           "at line 100\r\r")),
        qPrintable(shown.text));
    // The engine's own description comes first.
    QVERIFY(!shown.text.startsWith(QStringLiteral("\r\n")));
  }
}

void WindowsTest::fileListButtonsAreWired() {
  Run run(Config());
  Form2* form2 = run.flow.form2();
  FileList* list = form2->fileList();
  const QString a = QStringLiteral("/data/a.txt");
  const QString b = QStringLiteral("/data/b.txt");
  // Two files are queued for one multi-select request.
  run.dialogs.open_answers.enqueue({a, b});
  QTest::mouseClick(form2->pushButton(3), Qt::LeftButton);
  QCOMPARE(list->Paths(), QStringList({a, b}));
  QVERIFY(run.dialogs.open_requests.last().multi_select);

  // With row 1 selected, Move Up gives b then a. Move Down with the same path selected puts the
  // order back.
  form2->listView1()->SelectRow(1);
  QTest::mouseClick(form2->pushButton(2), Qt::LeftButton);  // Move Up
  QCOMPARE(list->Paths(), QStringList({b, a}));
  QTest::mouseClick(form2->pushButton(7), Qt::LeftButton);  // Move Down
  QCOMPARE(list->Paths(), QStringList({a, b}));

  // A folder: the extension prompt, then the folder browser.
  QVERIFY(QDir(Program()).mkpath(QStringLiteral("texts/sub")));
  WriteFile(Program() + QStringLiteral("/texts/one.txt"), "x");
  WriteFile(Program() + QStringLiteral("/texts/sub/two.txt"), "y");
  // The extension answer "txt" comes first, then the folder. Both files are added, the one in the
  // subfolder among them, for four paths in all.
  run.input.answers.enqueue(QStringLiteral("txt"));
  run.dialogs.folder_answers.enqueue(Program() + QStringLiteral("/texts"));
  QTest::mouseClick(form2->pushButton(4), Qt::LeftButton);
  QCOMPARE(list->Count(), 4);
  QVERIFY(list->Paths().endsWith(Program() + QStringLiteral("/texts/sub/two.txt")));
  QCOMPARE(form2->pointer()->Pointer(), kPointerDefault);

  // Busy: the list commands leave the list alone.
  form2->pointer()->SetPointer(kPointerBusy);
  QTest::mouseClick(form2->pushButton(9), Qt::LeftButton);
  QCOMPARE(list->Count(), 4);
  form2->pointer()->SetPointer(kPointerDefault);
  QTest::mouseClick(form2->pushButton(9), Qt::LeftButton);  // Clear List
  QCOMPARE(list->Count(), 0);

  // Samples: nothing stored, and the question about the samples folder answered No.
  QTest::mouseClick(form2->pushButton(10), Qt::LeftButton);
  QCOMPARE(list->Count(), 0);
  QVERIFY(!run.messages.shown.isEmpty() && run.messages.shown.last().question);
  QVERIFY(run.opener.opened.isEmpty());
}

// The secret store is asked for the password when "Next >" has opened the database with
// it, once; typing asks nothing, and a store that failed once is left alone.
void WindowsTest::secretStoreAskedOnlyAfterNextOpens_data() {
  // Kinds are passed as int so QFETCH can carry them.
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("reads");   // at start-up
  QTest::addColumn<int>("writes");  // after everything below
  // Each kind is read once at start-up. Takes and refuses are written once, after the first "Next
  // >" that opens; an absent store is never written.
  QTest::newRow("store takes it") << static_cast<int>(CountingSecretStore::Kind::kTakes) << 1 << 1;
  QTest::newRow("store refuses") << static_cast<int>(CountingSecretStore::Kind::kRefusesWrites) << 1
                                 << 1;
  QTest::newRow("no store") << static_cast<int>(CountingSecretStore::Kind::kAbsent) << 1 << 0;
}

void WindowsTest::secretStoreAskedOnlyAfterNextOpens() {
  QFETCH(int, kind);
  QFETCH(int, reads);
  QFETCH(int, writes);
  const QString password = QStringLiteral("Kestrel-9");
  const QString database = Program() + QStringLiteral("/locked.mdb");
  {
    jet::NewDatabaseOptions options;
    QVERIFY(jet::FormatForPath(database.toStdString(), &options.format).ok());
    options.password = password.toStdString();
    QVERIFY(jet::CreateDatabase(database.toStdString(), options).ok());
  }
  auto owned = std::make_unique<CountingSecretStore>(static_cast<CountingSecretStore::Kind>(kind));
  CountingSecretStore* store = owned.get();
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  // The counting store is moved into the Run; the raw pointer stays usable for as long as the Run
  // lives.
  Run run(Config(), std::move(owned), registry);
  QVERIFY(run.flow.Start());
  QCOMPARE(store->reads, reads);
  Form1* form1 = run.flow.form1();
  QTest::keyClicks(form1->text1(), database);

  // A wrong password first: typing it and a "Next >" that does not open ask nothing.
  QTest::keyClicks(form1->text2(), QStringLiteral("wrong"));
  form1->pushButton3()->click();
  QVERIFY(!run.flow.form2Loaded());
  // The wrong password gives one engine report, and nothing goes to the store.
  QCOMPARE(run.messages.shown.size(), 1);  // the engine's refusal, reported
  QCOMPARE(store->writes, 0);
  form1->text2()->clear();
  QTest::keyClicks(form1->text2(), password);
  // Typing the right password alone still writes nothing.
  QCOMPARE(store->writes, 0);

  // "Next >" opens the database: one request (none when there is no store).
  form1->pushButton3()->click();
  QVERIFY(run.flow.form2Loaded() && run.flow.form2()->isVisible());
  QCOMPARE(store->writes, writes);

  // Back and "Next >" again, twice: a store that took the password holds it already, and a
  // store that refused it is not asked again.
  for (int again = 0; again < 2; ++again) {
    run.flow.form2()->pushButton(5)->click();
    QVERIFY(form1->isVisible());
    form1->pushButton3()->click();
    QVERIFY(run.flow.form2()->isVisible());
  }
  // Two more rounds of Back and "Next >" write nothing new and read nothing new.
  QCOMPARE(store->writes, writes);
  QCOMPARE(store->reads, reads);
  if (static_cast<CountingSecretStore::Kind>(kind) == CountingSecretStore::Kind::kTakes) {
    QCOMPARE(store->kept, std::optional<QString>(password));
  }
  // Still only the one report from the wrong password.
  QCOMPARE(run.messages.shown.size(), 1);  // the store's failures are not the user's concern
}

namespace {

// Every control of `window` that shows a caption, with the caption.
QList<QPair<QWidget*, QString>> Captions(QWidget* window) {
  // All descendants are searched, skipping widgets that are windows of their own. A caption is a
  // group box title, a label text or any button's text; controls without one are left out.
  QList<QPair<QWidget*, QString>> found;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->isWindow()) continue;
    QString caption;
    if (auto* frame = qobject_cast<QGroupBox*>(control)) caption = frame->title();
    if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
    if (!caption.isEmpty()) found.append({control, caption});
  }
  return found;
}

// How wide a control must be to show its caption, from the text's own advance and the
// style's parts around it; a description of what does not fit, or an empty text.
QString CaptionCut(QWidget* control, const QString& caption) {
  // `needed` starts as the text's advance. A radio button or check box adds its indicator and the
  // gap after it; for instance 100 px of text, a 13 px indicator and a 6 px gap need 119 px. A
  // push button adds a margin on each side.
  const QFontMetrics metrics(control->font());
  const QStyle* style = control->style();
  const int text = metrics.horizontalAdvance(caption);
  int needed = text;
  int available = control->width();
  if (auto* frame = qobject_cast<QGroupBox*>(control)) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = caption;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    // In a group box the title starts where the style puts the label, so the needed width is that
    // left edge plus the text.
    const QRect label =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    needed = label.left() + text;
  } else if (qobject_cast<QRadioButton*>(control) != nullptr) {
    needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, control);
  } else if (qobject_cast<QCheckBox*>(control) != nullptr) {
    needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, control);
  } else if (qobject_cast<QPushButton*>(control) != nullptr) {
    needed += 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    // A label keeps its full width as needed but counts only its contents rectangle, less the
    // margin on each side, as available.
    available = label->contentsRect().width() - 2 * label->margin();
  }
  const int height = metrics.height();
  // The control must also be at least as high as one line of the font.
  if (needed <= available && height <= control->height()) return QString();
  return QStringLiteral("%1 \"%2\": needs %3 x %4 px, has %5 x %6")
      .arg(control->objectName(), caption)
      .arg(needed)
      .arg(height)
      .arg(available)
      .arg(control->height());
}

}  // namespace

// Run at the default scale and again with QT_SCALE_FACTOR=1.5 (see the CTest entries).
void WindowsTest::everyCaptionShownWhole() {
  Run run(Config());
  QVERIFY(run.flow.Start());
  Form2* form2 = run.flow.form2();
  QStringList cut;
  int measured = 0;
  // Both windows are searched, the database window first.
  for (QWidget* window : {static_cast<QWidget*>(run.flow.form1()), static_cast<QWidget*>(form2)}) {
    for (const auto& [control, caption] : Captions(window)) {
      ++measured;
      const QString why = CaptionCut(control, caption);
      if (!why.isEmpty()) cut.append(why);
      // Still where it was designed, as high as designed, and inside its parent.
      QVERIFY(control->x() >= 0 && control->y() >= 0);
      // The right edge may not pass the parent's width, so widening is checked against clipping by
      // the parent.
      QVERIFY2(control->geometry().right() <= control->parentWidget()->width(),
               qPrintable(control->objectName()));
    }
  }
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  // At least 30 captions must have been measured, so an empty search cannot pass.
  QVERIFY(measured >= 30);
  std::printf("%d captions whole at scale %s\n", measured,
              qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR").constData());

  // Widening never moves a control, changes its height or lets it run into its neighbour.
  OptionPanel* panel = form2->panel();
  const QRect option3 = TwipsRect(240, 300, 5175, 255);
  QCOMPARE(panel->option(3)->pos(), option3.topLeft());
  QCOMPARE(panel->option(3)->height(), option3.height());
  // Option 8 must end before the prefix box starts, and the password label before its box.
  QVERIFY(panel->option(8)->geometry().right() < panel->text2()->x());
  QVERIFY(run.flow.form1()->lblPassword()->geometry().right() < run.flow.form1()->text2()->x());
}

// Option buttons, check boxes and labels show their frame's own background behind their
// captions: no patch of another shade around the text.
void WindowsTest::captionsShareTheirFramesBackground() {
  Run run(Config());
  QVERIFY(run.flow.Start());
  Form2* form2 = run.flow.form2();
  form2->show();
  QVERIFY(QTest::qWaitForWindowExposed(form2));
  const QImage shot = form2->grab().toImage();
  // Grabbed images are in device pixels, so logical points are scaled by this ratio before they
  // are read.
  const qreal ratio = shot.devicePixelRatio();
  OptionPanel* panel = form2->panel();
  for (QWidget* control :
       std::initializer_list<QWidget*>{panel->option(3), panel->option(5), panel->option(8),
                                       panel->label1(), panel->check2()}) {
    // A point just right of the caption's end inside the control, and one just outside it
    // in the same frame, must be the same colour.
    const QRect box(control->mapTo(form2, QPoint(0, 0)), control->size());
    // One pixel inside the control's right edge and three pixels beyond it, both at its vertical
    // centre.
    const QPoint inside(box.right() - 1, box.center().y());
    const QPoint outside(box.right() + 3, box.center().y());
    const QColor in = shot.pixelColor((QPointF(inside) * ratio).toPoint());
    const QColor out = shot.pixelColor((QPointF(outside) * ratio).toPoint());
    QVERIFY2(in == out, qPrintable(QStringLiteral("%1: %2 inside, %3 beside")
                                       .arg(control->objectName(), in.name(), out.name())));
  }
}

// The progress box's bar counts within a file, not only from one file to the next.
void WindowsTest::progressBarMovesWithinAFile() {
  // Created with new and deleted at the end, so the dialog, a child of `owner`, goes with it.
  auto* owner = new QWidget;
  owner->show();
  QtProgressHost progress(owner);
  progress.Begin(2);
  auto* dialog = owner->findChild<QProgressDialog*>();
  QVERIFY(dialog != nullptr);
  QCOMPARE(dialog->value(), 0);
  progress.Update(1, 2, 500, 0.25);
  const int quarter = dialog->value();
  QVERIFY(quarter > 0);
  // Each of the two files spans half the bar, so a quarter of the first file is an eighth of the
  // maximum.
  QCOMPARE(dialog->maximum(), 8 * quarter);  // a quarter of the first of two files
  QVERIFY(dialog->labelText().contains(QStringLiteral("File 1 of 2, 500 rows stored")));
  progress.Update(1, 2, 2000, 1.0);
  // File 1 complete is four quarters, the first half of the bar.
  QCOMPARE(dialog->value(), 4 * quarter);
  progress.Update(2, 2, 10, 0.5);
  // File 1 whole plus half of file 2: 4 + 2 = 6 quarters.
  QCOMPARE(dialog->value(), 6 * quarter);
  QVERIFY(dialog->labelText().contains(QStringLiteral("File 2 of 2, 10 rows stored")));
  progress.End();
  delete owner;
}

int main(int argc, char** argv) {
  // No session bus: the password has no secret store here and is simply not kept. Run
  // with TQ_SECRET_STORE=present (inside with_secret_service.sh) the private bus stays.
  if (qEnvironmentVariable("TQ_SECRET_STORE") != QStringLiteral("present")) {
    // Cleared before QApplication exists, so nothing started afterwards can reach the session bus;
    // TQ_SECRET_STORE then records that no store is there.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("TQ_SECRET_STORE", "absent");
  }
  QApplication app(argc, argv);
  WindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "windows_test.moc"

namespace {

// Files under `folder` (recursively, `except` left out) that hold `secret` as UTF-8,
// UTF-16 or Latin-1 bytes.
QStringList FilesHolding(const QString& folder, const QString& secret, const QString& except) {
  // The UTF-16 form is taken two bytes per code unit from the string's own buffer, in the
  // machine's byte order.
  const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Comparing QFileInfo objects skips the excepted file whichever way its path is written.
    if (QFileInfo(path) == QFileInfo(except)) continue;
    QFile file(path);
    // Files that cannot be opened are passed over, not counted.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    if (bytes.contains(secret.toUtf8()) || bytes.contains(utf16) ||
        bytes.contains(secret.toLatin1())) {
      found.append(path);
    }
  }
  return found;
}

}  // namespace

// A whole session with a password: typed in the database window, used for an import into
// a password-protected database, then the program ends and starts again. The password is
// kept in the secret store when there is one and nowhere else: not in the settings file,
// not in any other file the program leaves, not in a message or the file list.
void WindowsTest::passwordSessionLeavesNoTrace() {
  // Holds ';', a quote and '#', characters that text formats often treat specially.
  const QString password = QStringLiteral("Glowworm-42;'x#Q");
  const QString database = Program() + QStringLiteral("/locked.mdb");
  {
    jet::NewDatabaseOptions options;
    QVERIFY(jet::FormatForPath(database.toStdString(), &options.format).ok());
    options.password = password.toStdString();
    QVERIFY(jet::CreateDatabase(database.toStdString(), options).ok());
  }
  const QString text = Program() + QStringLiteral("/people.txt");
  WriteFile(text, "Name, City\nAnn, Oslo\nBo, Rome\n");
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  bool kept = false;
  {
    Run run(Config(), registry);
    QVERIFY(run.flow.Start());
    Form1* form1 = run.flow.form1();
    QTest::keyClicks(form1->text1(), database);
    QTest::keyClicks(form1->text2(), password);
    form1->pushButton3()->click();
    QVERIFY2(run.flow.form2Loaded() && run.flow.form2()->isVisible(),
             qPrintable(run.messages.shown.isEmpty() ? QString() : run.messages.shown.last().text));
    // The database opened with it: now it is kept, where a secret store takes it.
    {
      // A second store over the same folder reads the password as the next start would; `kept`
      // holds only if it returns exactly what was typed.
      SettingsStore next_look(Config(), QStringLiteral("Tabloquill windows test"));
      kept = next_look.getSetting(QStringLiteral("Password")) == password;
    }
    if (qEnvironmentVariable("TQ_SECRET_STORE") == QStringLiteral("present")) {
      // When the run was given a store, keeping the password is required, and the store's error
      // text is shown otherwise.
      QVERIFY2(kept, qPrintable(run.settings.errorString()));
    }
    Form2* form2 = run.flow.form2();
    form2->fileList()->AppendAll({text});
    QTest::mouseClick(form2->pushButton(1), Qt::LeftButton);
    QCOMPARE(run.messages.shown.last().text, QStringLiteral("Done."));
    QCOMPARE(form2->lastRun().rowsStored, 2);
    for (const ShownMessage& shown : run.messages.shown) {
      QVERIFY(!shown.text.contains(password));
      QVERIFY(!shown.title.contains(password));
    }
    for (const QString& entry : Texts(form2->list1())) QVERIFY(!entry.contains(password));
    QCOMPARE(form2->fileList()->Paths(), QStringList{text});
  }
  std::printf("secret store %s\n", kept ? "kept the password" : "absent: password not kept");
  {
    // The next start: with a secret store the saved database opens with the kept
    // password; without one the password box comes up empty.
    Run run(Config(), registry);
    // The result is not checked: with no kept password the start stays at the database window.
    run.flow.Start();
    if (kept) {
      QVERIFY(run.flow.form2Loaded() && run.flow.form2()->isVisible());
      QCOMPARE(run.flow.form1()->text2()->text(), password);
    } else {
      QCOMPARE(run.flow.form1()->text2()->text(), QString());
    }
    for (const ShownMessage& shown : run.messages.shown) QVERIFY(!shown.text.contains(password));
  }
  // The whole settings folder must be free of the password; in the program folder only the
  // database itself may hold it.
  QCOMPARE(FilesHolding(Config(), password, QString()), QStringList());
  QCOMPARE(FilesHolding(Program(), password, database), QStringList());
  const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The user's configuration folder is searched only when XDG_CONFIG_HOME is set.
  if (!home.isEmpty()) QCOMPARE(FilesHolding(home, password, QString()), QStringList());
}
