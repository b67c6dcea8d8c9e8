// Copyright 2026 Harrowfen. All rights reserved.
//
// Form2, the import window: the file list with its buttons, the option panel, the table list
// and "Start Importing". Built the first time it is touched; its load (Form_Load) runs once.
// The handlers only hand over to the plain classes behind them (list commands, adding files,
// samples, the option panel, the import run).

#ifndef TABLOQUILL_APP_FORM2_H_
#define TABLOQUILL_APP_FORM2_H_

#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "shell/pointer_setting.h"
#include "shell/ui_host.h"
#include "db/access_module.h"
#include "db/component.h"
#include "filelist/file_list_view.h"
#include "filelist/url_opener.h"
#include "import/import_run.h"
#include "options/option_panel.h"

namespace tq {

class SettingsStore;

// What the window needs from the rest of the program. Everything given must outlive the
// window; the optional hosts left null are drawn with Qt by the window itself.
struct Form2Services {
  SettingsStore* settings = nullptr;
  MessageHost* messages = nullptr;
  InputHost* input = nullptr;
  FileDialogHost* file_dialog = nullptr;
  UrlOpener* opener = nullptr;
  YieldHost* yielder = nullptr;      // optional
  ProgressHost* progress = nullptr;  // optional
  // The database the run writes to (the database window's path and password, read at every
  // connection) and the data-access classes it connects through.
  const access_module::DatabaseSelection* database = nullptr;
  const ado::ComponentRegistry* registry = nullptr;
  // Shows the database window, not modal ("< Back").
  std::function<void()> show_database_window;
  // Ends the program at once (closing the window does this).
  std::function<void()> end_program;
};

class Form2 : public QWidget {
  Q_OBJECT

 public:
  explicit Form2(Form2Services services, QWidget* parent = nullptr);
  ~Form2() override;

  // The window's load: colours, icon, the option panel restored, hand pointer, caption, and
  // the one column of the file list. A failing step is reported and the load goes on.
  void Form_Load();

  // Handlers, named after their control and event.
  void PushButton1_Click();   // "Start Importing"
  void PushButton2_Click();   // "Move Up"
  void PushButton3_Click();   // "Add Text File(s)"
  void PushButton4_Click();   // "Add All File(s) In Folder"
  void PushButton5_Click();   // "< Back"
  void PushButton7_Click();   // "Move Down"
  void PushButton9_Click();   // "Clear List"
  void PushButton10_Click();  // "Load Sample/Example Files"

  // Push buttons by number: 1 "Start Importing", 2 "Move Up", 3 "Add Text File(s)",
  // 4 "Add All File(s) In Folder", 5 "< Back", 6, 8 and 11 "?", 7 "Move Down",
  // 9 "Clear List", 10 "Load Sample/Example Files".
  QPushButton* pushButton(int number) const;
  FileListView* listView1() const { return list_view1_; }
  FileList* fileList() const { return list_view1_->list(); }
  QListWidget* list1() const { return panel_->list1(); }
  OptionPanel* panel() const { return panel_; }
  PointerSetting* pointer() const { return pointer_; }

  // The program is ending: a run under way stops after its current row and shows nothing more.
  void StopForProgramEnd() { ending_ = true; }

  // True while "Start Importing" is under way (the run yields to the event loop).
  bool importRunning() const;
  // What the last run did.
  const ImportRunSummary& lastRun() const { return last_run_; }

 protected:
  void closeEvent(QCloseEvent* event) override;  // Form_Unload

 private:
  class RunServices;

  void BuildControls();
  void Step(const char* handler, int line, const std::function<void()>& step);

  Form2Services services_;
  FileListView* list_view1_ = nullptr;
  std::array<QPushButton*, 12> buttons_{};  // by number; 0 unused
  OptionPanel* panel_ = nullptr;
  PointerSetting* pointer_ = nullptr;
  std::unique_ptr<YieldHost> own_yielder_;
  std::unique_ptr<ProgressHost> own_progress_;
  std::unique_ptr<RunServices> run_services_;
  std::unique_ptr<ImportRun> run_;
  ImportRunSummary last_run_;
  bool ending_ = false;
};

}  // namespace tq

#endif  // TABLOQUILL_APP_FORM2_H_
