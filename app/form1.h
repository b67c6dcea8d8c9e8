// Copyright 2026 Harrowfen. All rights reserved.
//
// Form1, the database window: the path and password of the Access database to import into,
// a browse button, the sample database and "Next >". Its load is the start-up sequence
// (app/startup_sequence.h); this class builds the controls and holds their handlers.

#ifndef TABLOQUILL_APP_FORM1_H_
#define TABLOQUILL_APP_FORM1_H_

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "shell/pointer_setting.h"
#include "shell/ui_host.h"

namespace tq {

class SettingsStore;

// What the window needs from the rest of the program. The hosts and the store must outlive it.
struct Form1Services {
  SettingsStore* settings = nullptr;
  MessageHost* messages = nullptr;
  FileDialogHost* file_dialog = nullptr;
  // The user tables of the database at path; nullopt when the path names no file. Throws
  // (ado::AdoError or another std::exception) when the database does not open.
  std::function<std::optional<QStringList>(const QString& path)> get_access_tables;
  // Refills the import window's table list from the database (loading the window the first
  // time); reports its own failures.
  std::function<void(const QString& path, const QString& password)> add_tables_to_import_list;
  // Shows the import window, not modal.
  std::function<void()> show_import_window;
  // Ends the program at once (closing the window does this).
  std::function<void()> end_program;
};

class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(Form1Services services, QWidget* parent = nullptr);

  QGroupBox* frame1() const { return frame1_; }
  QLabel* label5() const { return label5_; }
  QLineEdit* text1() const { return text1_; }
  QPushButton* pushButton5() const { return push_button5_; }
  QLabel* lblPassword() const { return lbl_password_; }
  QLineEdit* text2() const { return text2_; }
  QPushButton* pushButton1() const { return push_button1_; }
  QPushButton* pushButton3() const { return push_button3_; }
  PointerSetting* pointer() const { return pointer_; }

  // The database path and password: the texts of the two boxes, read at every use.
  QString databasePath() const { return text1_->text(); }
  QString databasePassword() const { return text2_->text(); }

  // Handlers, named after their control and event.
  void PushButton1_Click();  // the sample database
  void PushButton3_Click();  // "Next >"
  void PushButton5_Click();  // browse

 protected:
  void closeEvent(QCloseEvent* event) override;  // Form_Unload
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void Text1_Change();

  Form1Services services_;
  QGroupBox* frame1_;
  QLabel* label5_;
  QLineEdit* text1_;
  QPushButton* push_button5_;
  QLabel* lbl_password_;
  QLineEdit* text2_;
  QPushButton* push_button1_;
  QPushButton* push_button3_;
  PointerSetting* pointer_;
};

// What "Next >" says when the database path names no file.
QString NoDatabaseFileMessage(const QString& path);

// The browse dialog's request: title, filter and flags of the database file dialog.
FileOpenRequest DatabaseFileRequest();

}  // namespace tq

#endif  // TABLOQUILL_APP_FORM1_H_
