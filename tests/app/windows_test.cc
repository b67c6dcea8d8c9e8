// Copyright 2026 Harrowfen. All rights reserved.
//
// The two windows offscreen, with the real settings store in a temporary folder, a scripted
// host for message boxes and dialogs, and the real windows.

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/app_title.h"
#include "app/appearance.h"
#include "app/error_report.h"
#include "app/form2.h"
#include "app/form_layout.h"
#include "app/program_folder.h"
#include "app/scripted_ui_host.h"
#include "app/settings_store.h"
#include "app/window_flow.h"
#include "db/form1.h"
#include "options/help_messages.h"
#include "options/import_options.h"

using namespace tq;

namespace {

// One run of the program: a store over the test's settings folder and the windows.
struct Run {
  Run(const QString& config, DataAccess data = MinimalDataAccess())
      : settings(config, QStringLiteral("Tabloquill windows test")),
        flow(settings, messages, dialogs, std::move(data), [this] { ++ended; }) {}

  ScriptedMessageHost messages;
  ScriptedFileDialogHost dialogs;
  SettingsStore settings;
  WindowFlow flow;
  int ended = 0;
};

void MoveOver(QWidget* widget) {
  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  move.setTimestamp(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()));
  QApplication::sendEvent(widget, &move);
}

}  // namespace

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
  void helpButtons();
  void errorReportText();
  void applicationTitle_data();
  void applicationTitle();
  void savedDatabaseMovesOnToImportWindow();
  void savedDatabaseThatDoesNotOpenIsReported();
  void stalePathStaysSilently();
  void providerCheckFailingEndsProgram();
  void backAndNextKeepChoices();
  void closingEitherWindowEndsProgram();
  void hoverFeedback();
  void appearanceWithAndWithoutSkin();

 private:
  QString Config() const { return config_->path(); }
  QString Program() const { return program_->path(); }

  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<QTemporaryDir> program_;
};

void WindowsTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
  program_ = std::make_unique<QTemporaryDir>();
  QVERIFY(config_->isValid() && program_->isValid());
  SetProgramFolderForTesting(Program());
}

void WindowsTest::cleanup() {
  SetProgramFolderForTesting(QString());
  program_.reset();
  config_.reset();
}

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
  // "Next >" with an empty path does nothing and says nothing.
  form1->pushButton3()->click();
  QVERIFY(form1->isVisible());
  QVERIFY(!run.flow.form2Loaded());
  QVERIFY(run.messages.shown.isEmpty());
}

void WindowsTest::databaseWindowControls() {
  Run run(Config());
  Form1* form1 = run.flow.form1();
  struct Expected {
    const char* name;
    QString caption;
    QRect twips;
    double points;
  };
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
  for (const Expected& e : table) {
    auto* control = form1->findChild<QWidget*>(QLatin1String(e.name));
    QVERIFY2(control != nullptr, e.name);
    QCOMPARE(control->geometry(),
             TwipsRect(e.twips.x(), e.twips.y(), e.twips.width(), e.twips.height()));
    QCOMPARE(control->font().pointSizeF(), e.points);
    QVERIFY(control->font().bold());
    QCOMPARE(control->font().family(), QStringLiteral("Arial"));
    QString caption;
    if (auto* frame = qobject_cast<QGroupBox*>(control)) caption = frame->title();
    if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) caption = button->text();
    QCOMPARE(caption, e.caption);
  }
  QCOMPARE(form1->size(), QSize(TwipsToPixelsX(8040), TwipsToPixelsY(2085)));
  // The boxes and buttons inside the frame belong to it.
  QCOMPARE(form1->text1()->parentWidget(), form1->frame1());
  QCOMPARE(form1->pushButton1()->parentWidget(), form1);

  // Tab order: Text1, "...", Text2, the sample button, "Next >".
  QList<QWidget*> order;
  QWidget* at = form1->text1();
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
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), QStringLiteral("C:"));
  QTest::keyClick(form1->text1(), Qt::Key_Backspace);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), QStringLiteral("C"));

  // The sample database, whether or not it is there.
  form1->pushButton1()->click();
  const QString sample = Program() + QStringLiteral("/Samples2/sample.mdb");
  QCOMPARE(form1->text1()->text(), sample);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")), sample);

  // Browse: a cancel leaves the path, a choice replaces it.
  form1->pushButton5()->click();
  QCOMPARE(form1->text1()->text(), sample);
  QCOMPARE(run.dialogs.open_requests.size(), 1);
  const FileOpenRequest& request = run.dialogs.open_requests.first();
  QCOMPARE(request.title, QStringLiteral("Select Access Database"));
  QCOMPARE(request.flags, 2621441L);
  QCOMPARE(request.filter,
           QStringLiteral("All Microsoft Databases (*.mdb;*.accdb)|*.*db|Microsoft Database "
                          "(*.mdb)|*.mdb|Microsoft 2007 Database (*.accdb)|*.accdb|"));
  QVERIFY(!request.multi_select);
  run.dialogs.open_answers.enqueue({QStringLiteral("/data/Sales.ACCDB")});
  form1->pushButton5()->click();
  QCOMPARE(form1->text1()->text(), QStringLiteral("/data/Sales.ACCDB"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Database")),
           QStringLiteral("/data/Sales.ACCDB"));

  // The password is drawn as asterisks and kept as typed in the box.
  QTest::keyClicks(form1->text2(), QStringLiteral("p;w'd"));
  QCOMPARE(form1->text2()->text(), QStringLiteral("p;w'd"));
  QCOMPARE(form1->text2()->echoMode(), QLineEdit::Password);
  QCOMPARE(form1->text2()->displayText(), QStringLiteral("*****"));

  // Entering a box selects its whole text.
  form1->activateWindow();
  form1->text2()->setFocus(Qt::TabFocusReason);
  form1->text1()->setFocus(Qt::MouseFocusReason);
  QCOMPARE(form1->text1()->selectedText(), form1->text1()->text());
  QVERIFY(run.messages.shown.isEmpty());
}

void WindowsTest::importWindowDefaults() {
  Run run(Config());
  Form2* form2 = run.flow.form2();
  OptionPanel* panel = form2->panel();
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
  QCOMPARE(panel->readImportOptions(), FirstRunImportOptions());
  QVERIFY(run.messages.shown.isEmpty());

  // Captions, with the leading blank of Option4, and the file list.
  QCOMPARE(panel->option(4)->text(),
           QStringLiteral(" You will specify columns names after clicking 'Start'"));
  QCOMPARE(form2->findChild<QRadioButton*>(QStringLiteral("Option2"))->text(),
           QStringLiteral("Append To Existing Table Using Text File"));
  QCOMPARE(form2->findChild<QGroupBox*>(QStringLiteral("Frame5"))->parentWidget(), panel->frame(2));
  QCOMPARE(form2->findChild<QCheckBox*>(QStringLiteral("Check2"))->geometry(),
           TwipsRect(240, 1590, 5220, 255));
  QCOMPARE(form2->listView1()->objectName(), QStringLiteral("ListView1"));
  QCOMPARE(form2->listView1()->headerItem()->text(0), QStringLiteral("Text Files"));
  QCOMPARE(form2->listView1()->columnWidth(0), TwipsToPixelsX(6500));
  QCOMPARE(form2->listView1()->toolTip(), QLatin1String(Form2::kListToolTip));
  QCOMPARE(form2->windowTitle(), QStringLiteral("Tabloquill"));
  const QStringList captions = {
      "Start Importing", "Move Up", "Add Text File(s)", "Add All File(s) In Folder", "< Back", "?",
      "Move Down",       "?",       "Clear List",       "Load Sample/Example Files", "?"};
  for (int n = 1; n <= 11; ++n) {
    QCOMPARE(form2->pushButton(n)->text(), captions[n - 1]);
    QCOMPARE(form2->pushButton(n)->objectName(), QStringLiteral("PushButton%1").arg(n));
  }
}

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
  QCOMPARE(panel->readImportOptions().columnNames, ColumnNames::kFromFirstLine);

  // A click writes the whole group.
  QTest::mouseClick(panel->option(6), Qt::LeftButton);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option5")), QStringLiteral("False"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option6")), QStringLiteral("True"));
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option7")), QStringLiteral("False"));
  QCOMPARE(panel->readImportOptions().separator, QStringLiteral(","));

  QTest::mouseClick(panel->option(1), Qt::LeftButton);
  QVERIFY(panel->text2()->isEnabled() && !panel->list1()->isEnabled());
  QCOMPARE(run.settings.getSetting(QStringLiteral("Option1")), QStringLiteral("True"));
  QVERIFY(run.messages.shown.isEmpty());
}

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
    QTest::keyClicks(panel->text3(), QStringLiteral("{TAB}"));
  }
  Run run(Config());
  QVERIFY(run.flow.Start());
  QCOMPARE(run.flow.form1()->text1()->text(), QStringLiteral("/nowhere/db.mdb"));
  OptionPanel* panel = run.flow.form2()->panel();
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
  QCOMPARE(options.separator, QStringLiteral("\t"));
  QCOMPARE(options.ignoreFirstLine, CheckState::kChecked);
  QCOMPARE(run.settings.getSetting(QStringLiteral("Check2")), QStringLiteral("1"));
  QVERIFY(run.messages.shown.isEmpty());
}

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
  QCOMPARE(run.messages.shown.size(), 2);
  for (const ShownMessage& shown : run.messages.shown) {
    QCOMPARE(shown.title, QStringLiteral("Application Error"));
    QCOMPARE(shown.icon, MessageIcon::kWarning);
    QVERIFY(shown.text.contains(QStringLiteral("in Quillport2021/08/31.Form2.Form_Load at line ")));
  }
  QVERIFY(run.messages.shown[0].text.contains(QStringLiteral("at line 104\r\r")));
  QVERIFY(run.messages.shown[1].text.contains(QStringLiteral("at line 120\r\r")));
  // The failing steps left their controls; the others went on.
  QCOMPARE(panel->check2()->checkState(), Qt::Unchecked);
  QCOMPARE(panel->text2()->text(), QStringLiteral("T"));
  QVERIFY(panel->option(4)->isChecked());
  QVERIFY(panel->option(2)->isChecked());
  QVERIFY(!panel->text2()->isEnabled());
}

void WindowsTest::groupStoredAllFalseComesUpEmpty() {
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    for (const char* key : {"Option5", "Option6", "Option7"}) {
      store.saveSetting(QLatin1String(key), QStringLiteral("False"));
    }
    store.saveSetting(QStringLiteral("Option8"), QStringLiteral("0"));
    store.saveSetting(QStringLiteral("Option9"), QStringLiteral("-1"));
    store.saveSetting(QStringLiteral("Check2"), QStringLiteral("2"));
  }
  Run run(Config());
  OptionPanel* panel = run.flow.form2()->panel();
  for (int n : {5, 6, 7, 8}) QVERIFY(!panel->option(n)->isChecked());
  QVERIFY(panel->option(9)->isChecked());
  const ImportOptions options = panel->readImportOptions();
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
  QTest::mouseClick(panel->pushButton8(), Qt::LeftButton);  // disabled in create mode
  QCOMPARE(run.messages.shown.size(), 2);
  QTest::mouseClick(panel->option(2), Qt::LeftButton);
  QTest::mouseClick(panel->pushButton8(), Qt::LeftButton);
  QCOMPARE(run.messages.shown.size(), 3);
  for (const ShownMessage& shown : run.messages.shown) {
    QCOMPARE(shown.title, ApplicationTitle());
    QCOMPARE(shown.icon, MessageIcon::kNone);
    QVERIFY(!shown.question);
  }
  QCOMPARE(run.messages.shown[0].text,
           QStringLiteral("Text files should look like this:\r\n\r\nName,State\r\nPeter,NH\r\n"
                          "Jane,MA\r\n\r\nTo import tab-delimited text files, input {TAB} in "
                          "\"Other\" textbox"));
  QCOMPARE(run.messages.shown[1].text,
           QStringLiteral("If the filename of the file being importanted is peter.txt then "
                          "peter will be the name of the table created in MS Access."));
  const QStringList paragraphs = run.messages.shown[2].text.split(QStringLiteral("\r\r"));
  QCOMPARE(paragraphs.size(), 2);
  QVERIFY(!run.messages.shown[2].text.contains(QLatin1Char('\n')));
  QVERIFY(paragraphs[0].startsWith(QStringLiteral("If you are using the \"Append\" feature")));
  QVERIFY(paragraphs[1].endsWith(QStringLiteral("to a Number field in MS Access")));
}

void WindowsTest::errorReportText() {
  ScriptedMessageHost host;
  ErrorReport(host, QStringLiteral("Disk full"), QStringLiteral("Form1.PushButton3_Click"), 100);
  QCOMPARE(host.shown.size(), 1);
  QCOMPARE(host.shown[0].title, QStringLiteral("Application Error"));
  QCOMPARE(host.shown[0].icon, MessageIcon::kWarning);
  QCOMPARE(host.shown[0].text,
           QStringLiteral("Disk full\r\nin Quillport2021/08/31.Form1.PushButton3_Click at line "
                          "100\r\rPlease email screenshot of this message to "
                          "support@harrowfen.example"));
  ErrorReportAt(host, QStringLiteral("x"),
                QStringLiteral("in Merrowfield2021/08/31.AddFolder.GetSubDirectories2016 "), 7);
  QVERIFY(host.shown[1].text.startsWith(QStringLiteral(
      "x\r\nin Merrowfield2021/08/31.AddFolder.GetSubDirectories2016 at line 7\r\r")));
}

void WindowsTest::applicationTitle_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("title");
  QTest::newRow("one word is kept") << "Tabloquill"
                                    << "Tabloquill";
  QTest::newRow("last word goes") << "Tabloquill Text Loader"
                                  << "Tabloquill Text";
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
  DataAccess data = MinimalDataAccess();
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
  DataAccess data = MinimalDataAccess();
  data.get_access_tables = [](const QString&) -> std::optional<QStringList> {
    throw std::runtime_error("Unrecognized database format.");
  };
  Run run(Config(), data);
  QVERIFY(run.flow.Start());
  QVERIFY(run.flow.form1()->isVisible());
  QVERIFY(!run.flow.form2Loaded());
  QCOMPARE(run.messages.shown.size(), 1);
  QCOMPARE(run.messages.shown[0].text,
           ErrorReportMessage(QStringLiteral("Unrecognized database format."),
                              ReportPlace(QStringLiteral("Form1.PushButton3_Click")), 100));
}

void WindowsTest::stalePathStaysSilently() {
  {
    SettingsStore store(Config(), QStringLiteral("Tabloquill windows test"));
    store.saveSetting(QStringLiteral("Database"), Program() + QStringLiteral("/gone.mdb"));
  }
  Run run(Config());
  QVERIFY(run.flow.Start());
  QVERIFY(run.flow.form1()->isVisible());
  QCOMPARE(run.flow.form1()->text1()->text(), Program() + QStringLiteral("/gone.mdb"));
  QVERIFY(!run.flow.form2Loaded());
  QVERIFY(run.messages.shown.isEmpty());
}

void WindowsTest::providerCheckFailingEndsProgram() {
  DataAccess data = MinimalDataAccess();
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
  QStringList tables = {QStringLiteral("One")};
  DataAccess data = MinimalDataAccess();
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
  form2->listView1()->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("/x/a.txt")}));

  form2->pushButton(5)->click();
  QVERIFY(run.flow.form1()->isVisible() && !form2->isVisible());
  QCOMPARE(run.flow.form1()->text1()->text(), database.fileName());

  tables = {QStringLiteral("Two"), QStringLiteral("One")};
  run.flow.form1()->pushButton3()->click();
  QVERIFY(form2->isVisible());
  QCOMPARE(form2->listView1()->topLevelItemCount(), 1);
  QVERIFY(form2->panel()->option(6)->isChecked());
  QCOMPARE(form2->list1()->item(0)->text(), QStringLiteral("Two"));
  QCOMPARE(form2->list1()->currentRow(), 0);
  QVERIFY(run.messages.shown.isEmpty());
}

void WindowsTest::closingEitherWindowEndsProgram() {
  {
    Run run(Config());
    QVERIFY(run.flow.Start());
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
  MoveOver(form1->label5());  // no hover handling of its own
  QCOMPARE(pointer->Pointer(), kPointerCustom);
  MoveOver(form1->text1());
  QCOMPARE(pointer->Pointer(), kPointerDefault);
  QCOMPARE(form1->text1()->cursor().shape(), Qt::IBeamCursor);
  MoveOver(form1->pushButton5());
  QCOMPARE(pointer->Pointer(), kPointerCustom);
  MoveOver(form1->frame1());
  QCOMPARE(pointer->Pointer(), kPointerDefault);

  // While busy the hourglass stays over every surface.
  Form2* form2 = run.flow.form2();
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
  MoveOver(form2->panel()->option(3));
  QCOMPARE(form2->pointer()->Pointer(), kPointerCustom);
}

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

int main(int argc, char** argv) {
  // No session bus: the password has no secret store here and is simply not kept.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("TQ_SECRET_STORE", "absent");
  QApplication app(argc, argv);
  WindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "windows_test.moc"
