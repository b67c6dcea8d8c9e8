// Copyright 2026 Harrowfen. All rights reserved.

#include "app/form2.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <exception>

#include "filelist/add_files.h"
#include "filelist/samples.h"
#include "shell/app_icon.h"
#include "shell/app_title.h"
#include "shell/appearance.h"
#include "shell/error_report.h"
#include "shell/form_layout.h"
#include "shell/program_folder.h"
#include "shell/qt_ui_host.h"

namespace tq {
namespace {

// Place of one push button in twips. number is the button's index in buttons_ and the N in its
// PushButtonN object name.
struct ButtonPlace {
  int number;
  const char* caption;
  int left, top, width, height;
};

// The file-list buttons lie between the list and the separation frame; "< Back" sits beside
// the list, "Start Importing" below the options. All span the frames' width from 120.
constexpr ButtonPlace kButtons[] = {
    {5, "< Back", 7080, 120, 840, 450},
    {3, "Add Text File(s)", 120, 3150, 2535, 450},
    {4, "Add All File(s) In Folder", 2715, 3150, 3135, 450},
    {9, "Clear List", 5910, 3150, 2010, 450},
    {10, "Load Sample/Example Files", 120, 3690, 3135, 450},
    {2, "Move Up", 3315, 3690, 2265, 450},
    {7, "Move Down", 5640, 3690, 2280, 450},
    {1, "Start Importing", 120, 11520 + OptionPanel::kCheck4RowTwips, 7800, 495},
};

}  // namespace

// The window as the import run sees it: the file list, the table list, and boxes and
// progress that go quiet once the window is closing (the run then stops after its row).
class Form2::RunServices : public FileListSource,
                           public TableListHost,
                           public MessageHost,
                           public ProgressHost {
 public:
  // None of the three pointers is owned. The constructor settles the yielder and progress hosts
  // before this object is built.
  RunServices(Form2* window, MessageHost* messages, ProgressHost* progress)
      : window_(window), messages_(messages), progress_(progress) {}

  // FileListSource
  int count() const override { return window_->fileList()->Count(); }
  // The run counts positions from 1, while the file list counts from 0; for example, position 1
  // reads At(0).
  QString path(int position) const override { return window_->fileList()->At(position - 1); }

  // TableListHost
  QStringList entries() const override {
    // Copies the names in list order, so the run gets a snapshot of the table list as it stands at
    // the time of the call.
    QStringList names;
    const QListWidget* list = window_->list1();
    names.reserve(list->count());
    for (int i = 0; i < list->count(); ++i) names.append(list->item(i)->text());
    return names;
  }
  // The selected entry, not merely the current one: a list whose selection was cleared
  // names no table to append to.
  bool hasSelection() const override { return !window_->list1()->selectedItems().isEmpty(); }
  QString selectedText() const override {
    const QList<QListWidgetItem*> selected = window_->list1()->selectedItems();
    // With several entries selected, the first in the selection is taken; with none selected, the
    // result is an empty string.
    return selected.isEmpty() ? QString() : selected.first()->text();
  }
  // The selection stays on the entry it was on.
  void addAtTop(const QString& name) override { window_->list1()->insertItem(0, name); }

  // MessageHost
  void ShowMessage(const QString& text, const QString& title, MessageIcon icon) override {
    // Once the program is ending, messages are dropped, so no box opens over a closing program.
    if (!window_->ending_) messages_->ShowMessage(text, title, icon);
  }
  bool AskYesNo(const QString& text, const QString& title) override {
    // While the program is ending, every question is answered no without being shown; the && keeps
    // the host from being called.
    return !window_->ending_ && messages_->AskYesNo(text, title);
  }

  // ProgressHost
  void Begin(int file_count) override { progress_->Begin(file_count); }
  void Update(int file_index, int file_count, long long rows_done, double file_share) override {
    progress_->Update(file_index, file_count, rows_done, file_share);
  }
  // The run sees a cancel both when the window is closing and when the progress host reports that
  // the user cancelled.
  bool CancelRequested() const override { return window_->ending_ || progress_->CancelRequested(); }
  void End() override { progress_->End(); }

 private:
  Form2* window_;
  MessageHost* messages_;
  ProgressHost* progress_;
};

Form2::Form2(Form2Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("Form2"));
  // A null yielder or progress host is replaced by a Qt one owned by the window. This must happen
  // before BuildControls, which hands the yielder to the list view and the progress host to the
  // run services.
  if (services_.yielder == nullptr) {
    own_yielder_ = std::make_unique<QtYieldHost>();
    services_.yielder = own_yielder_.get();
  }
  if (services_.progress == nullptr) {
    own_progress_ = std::make_unique<QtProgressHost>(this);
    services_.progress = own_progress_.get();
  }
  BuildControls();
}

Form2::~Form2() = default;

void Form2::BuildControls() {
  // The height grows by the option panel's extra row, the same amount added to the top of "Start
  // Importing" in kButtons.
  setFixedSize(TwipsToPixelsX(8040), TwipsToPixelsY(12135 + OptionPanel::kCheck4RowTwips));

  list_view1_ = new FileListView(this);
  list_view1_->setObjectName(QStringLiteral("ListView1"));
  PlaceTwips(list_view1_, 120, 120, FileListView::kListWidthTwips, 2940);
  list_view1_->setFont(ArialBold(9));

  // Each button is stored at its own number, so buttons_[n] is PushButton n. Slots 6, 8 and 11 are
  // filled from the option panel below, and slot 0 stays null.
  for (const ButtonPlace& place : kButtons) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("PushButton%1").arg(place.number));
    button->setText(QLatin1String(place.caption));
    button->setFont(ArialBold(9));
    button->setAutoDefault(false);
    PlaceTwips(button, place.left, place.top, place.width, place.height);
    buttons_[place.number] = button;
  }
  // "Start Importing" gets the larger font; the other buttons keep 9 point.
  buttons_[1]->setFont(ArialBold(11.25));

  // The panel takes the settings and message hosts by reference, so both pointers must be non-null
  // by now.
  panel_ = new OptionPanel(this, *services_.settings, *services_.messages);
  buttons_[6] = panel_->pushButton6();
  buttons_[8] = panel_->pushButton8();
  buttons_[11] = panel_->pushButton11();
  // Runs after every button exists, including those of the panel, so all captions are widened.
  WidenControlsToTheirCaptions(this);

  ApplyDesignedWhite(this);

  pointer_ = new PointerSetting(this);
  pointer_->AddHoverSurface(this, false);
  // The list sets the arrow itself as the first step of its own movement handling.
  pointer_->AddQuietSurface(list_view1_);
  // Only the buttons built here are registered; the panel registers its own buttons on the next
  // line.
  for (int number : {1, 2, 3, 4, 5, 7, 9, 10}) pointer_->AddHoverSurface(buttons_[number], true);
  panel_->AddHoverSurfaces(pointer_);
  list_view1_->SetHosts(pointer_, services_.messages, services_.yielder);

  // Built once the progress host is settled. It reads the file list and table list through the
  // window on every call.
  run_services_ = std::make_unique<RunServices>(this, services_.messages, services_.progress);

  connect(buttons_[1], &QPushButton::clicked, this, &Form2::PushButton1_Click);
  connect(buttons_[2], &QPushButton::clicked, this, &Form2::PushButton2_Click);
  connect(buttons_[3], &QPushButton::clicked, this, &Form2::PushButton3_Click);
  connect(buttons_[4], &QPushButton::clicked, this, &Form2::PushButton4_Click);
  connect(buttons_[5], &QPushButton::clicked, this, &Form2::PushButton5_Click);
  connect(buttons_[7], &QPushButton::clicked, this, &Form2::PushButton7_Click);
  connect(buttons_[9], &QPushButton::clicked, this, &Form2::PushButton9_Click);
  connect(buttons_[10], &QPushButton::clicked, this, &Form2::PushButton10_Click);
}

QPushButton* Form2::pushButton(int number) const {
  // Numbers outside 1 to 11 give null instead of indexing outside the array; for example, 0, 12 or
  // -1 give nullptr.
  return number > 0 && number < static_cast<int>(buttons_.size()) ? buttons_[number] : nullptr;
}

// Runs one handler step and turns any std::exception into an error box located at "Form2." plus
// the handler name, with the given marker. A failing step therefore does not stop the steps after
// it.
void Form2::Step(const char* handler, int line, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, QString::fromUtf8(error.what()),
                QStringLiteral("Form2.") + QLatin1String(handler), line);
  }
}

void Form2::Form_Load() {
  Step("Form_Load", 100, [this] { ApplyFaceColours(this); });
  Step("Form_Load", 102, [this] { setWindowIcon(ApplicationIcon()); });
  // The panel reports its own restore failures, each with its own marker, through this callback.
  panel_->Restore([this](const QString& description, int line) {
    ErrorReport(*services_.messages, description, QStringLiteral("Form2.Form_Load"), line);
  });
  // The hand pointer file is optional: a missing file is skipped silently, and only a file that
  // fails to load is reported.
  const QString hand = ProgramFolder() + QStringLiteral("/HAND-M.CUR");
  if (FileExists(hand)) {
    QString error;
    if (!pointer_->LoadImageFile(hand, &error)) {
      ErrorReport(*services_.messages, error, QStringLiteral("Form2.Form_Load"), 130);
    }
  }
  Step("Form_Load", 132, [this] { setWindowTitle(QLatin1String(kDisplayName)); });
  // The model names the one column "Text Files"; the load gives it its width.
  Step("Form_Load", 136, [this] { list_view1_->header()->setVisible(true); });
  Step("Form_Load", 138, [this] { list_view1_->setColumnWidth(0, TwipsToPixelsX(6500)); });
}

// run_ exists only from the first "Start Importing" onward, so this is false before any run and
// between runs.
bool Form2::importRunning() const { return run_ != nullptr && run_->running(); }

void Form2::PushButton1_Click() {
  // A click during a run's yield reaches the same run, which ignores it.
  if (run_ == nullptr) {
    // The run is built once and reused by later clicks. Its messages, progress, files and tables
    // go through run_services_, so closing the window quiets them.
    ImportRunHost host;
    host.messages = run_services_.get();
    host.input = services_.input;
    host.pointer = pointer_;
    host.yield = services_.yielder;
    host.progress = run_services_.get();
    host.files = run_services_.get();
    host.options = panel_;
    host.tables = run_services_.get();
    host.database = services_.database;
    host.registry = services_.registry;
    host.applicationTitle = ApplicationTitle();
    run_ = std::make_unique<ImportRun>(std::move(host));
  }
  // A click that arrives while the run yields returns here, so a second run never starts.
  if (run_->running()) return;
  try {
    // Only a run that returns updates last_run_; a run that throws leaves the previous summary in
    // place.
    last_run_ = run_->Run();
  } catch (const std::exception& error) {
    // The run reports its own failures; anything else still must not end the program.
    pointer_->SetPointer(kPointerDefault);
    // The progress display is closed as well as the pointer reset, so neither remains after the
    // failure.
    services_.progress->End();
    ErrorReport(*services_.messages, QString::fromUtf8(error.what()),
                QStringLiteral("Form2.PushButton1_Click"), 100);
  }
}

void Form2::PushButton2_Click() {
  Step("PushButton2_Click", 100, [this] { list_view1_->commands()->MoveUp(); });
}

void Form2::PushButton7_Click() {
  Step("PushButton7_Click", 100, [this] { list_view1_->commands()->MoveDown(); });
}

void Form2::PushButton9_Click() {
  Step("PushButton9_Click", 100, [this] { list_view1_->commands()->ClearList(); });
}

void Form2::PushButton3_Click() {
  Step("PushButton3_Click", 100, [this] {
    // The hosts are gathered anew on each click, and the AddFileCommands object lives only for
    // this call.
    AddFileCommands::Hosts hosts;
    hosts.settings = services_.settings;
    hosts.pointer = pointer_;
    hosts.messages = services_.messages;
    hosts.input = services_.input;
    hosts.dialog = services_.file_dialog;
    hosts.yielder = services_.yielder;
    AddFileCommands(fileList(), hosts).AddTextFiles();
  });
}

void Form2::PushButton4_Click() {
  Step("PushButton4_Click", 100, [this] {
    AddFileCommands::Hosts hosts;
    hosts.settings = services_.settings;
    hosts.pointer = pointer_;
    hosts.messages = services_.messages;
    hosts.input = services_.input;
    hosts.dialog = services_.file_dialog;
    hosts.yielder = services_.yielder;
    AddFileCommands(fileList(), hosts).AddAllFilesInFolder();
  });
}

void Form2::PushButton10_Click() {
  Step("PushButton10_Click", 100, [this] {
    SampleHosts hosts;
    hosts.settings = services_.settings;
    hosts.messages = services_.messages;
    hosts.opener = services_.opener;
    hosts.yielder = services_.yielder;
    LoadSampleFiles(fileList(), hosts, ProgramFolder());
  });
}

void Form2::PushButton5_Click() {
  Step("PushButton5_Click", 100, [this] {
    // Step catches a failure to show the database window, so this window hides even then.
    if (services_.show_database_window) services_.show_database_window();
  });
  hide();
}

void Form2::closeEvent(QCloseEvent* event) {
  // Accepted first; the run is then told to stop before end_program runs.
  event->accept();
  // A run under way stops after its current row; every row stored so far stays.
  StopForProgramEnd();
  // A null end_program only closes this window.
  if (services_.end_program) services_.end_program();
}

}  // namespace tq
