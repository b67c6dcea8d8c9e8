// Copyright 2026 Harrowfen. All rights reserved.
//
// Form2, the import window: the file list with its buttons, the option panel, the table list
// and "Start Importing". Built the first time it is touched; its load (Form_Load) runs once.

#ifndef TABLOQUILL_APP_FORM2_H_
#define TABLOQUILL_APP_FORM2_H_

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>

#include "app/pointer_setting.h"
#include "app/ui_host.h"
#include "options/option_panel.h"

namespace tq {

class SettingsStore;

struct Form2Services {
  SettingsStore* settings = nullptr;
  MessageHost* messages = nullptr;
  // Shows the database window, not modal ("< Back").
  std::function<void()> show_database_window;
  // Ends the program at once (closing the window does this).
  std::function<void()> end_program;
};

class Form2 : public QWidget {
  Q_OBJECT

 public:
  explicit Form2(Form2Services services, QWidget* parent = nullptr);

  // The window's load: colours, icon, the option panel restored, hand pointer, caption, and
  // the one column of the file list. A failing step is reported and the load goes on.
  void Form_Load();

  // "< Back": shows the database window, then hides this one.
  void PushButton5_Click();

  // Push buttons by number: 1 "Start Importing", 2 "Move Up", 3 "Add Text File(s)",
  // 4 "Add All File(s) In Folder", 5 "< Back", 6, 8 and 11 "?", 7 "Move Down",
  // 9 "Clear List", 10 "Load Sample/Example Files".
  QPushButton* pushButton(int number) const;
  // The file list; until the file-list widget is hosted, a one-column tree named ListView1.
  QTreeWidget* listView1() const { return list_view1_; }
  QListWidget* list1() const { return panel_->list1(); }
  OptionPanel* panel() const { return panel_; }
  PointerSetting* pointer() const { return pointer_; }

  static constexpr char kListToolTip[] =
      "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
      "of window to reveal full names.";

 protected:
  void closeEvent(QCloseEvent* event) override;  // Form_Unload

 private:
  void BuildControls();
  void Step(int line, const std::function<void()>& step);

  Form2Services services_;
  QTreeWidget* list_view1_ = nullptr;
  std::array<QPushButton*, 12> buttons_{};  // by number; 0 unused
  OptionPanel* panel_ = nullptr;
  PointerSetting* pointer_ = nullptr;
};

}  // namespace tq

#endif  // TABLOQUILL_APP_FORM2_H_
