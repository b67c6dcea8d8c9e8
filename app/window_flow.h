// Copyright 2026 Harrowfen. All rights reserved.
//
// The two windows and the moves between them: the database window at start, the import
// window after "Next >", back with "< Back", and the end of the program when either closes.

#ifndef TABLOQUILL_APP_WINDOW_FLOW_H_
#define TABLOQUILL_APP_WINDOW_FLOW_H_

#include <QListWidget>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "db/component.h"
#include "filelist/url_opener.h"
#include "shell/ui_host.h"

namespace tq {

class Form1;
class Form2;
class SettingsStore;

// What the windows need from the data-access part.
struct DataAccess {
  // The provider check; shows its own message. False ends the program.
  std::function<bool()> is_provider_available;
  // The user tables of the database at path, nullopt when no file is there; throws when the
  // database does not open.
  std::function<std::optional<QStringList>(const QString& path)> get_access_tables;
  // Replaces the entries of a list box with the database's tables and selects the first;
  // reports its own failures.
  std::function<void(QListWidget* list, const QString& path, const QString& password)>
      add_tables_to_listbox;
  // The data-access classes the import run connects through; the standard ones when null.
  const ado::ComponentRegistry* registry = nullptr;
};

// The boxes, dialogs and helpers of the desktop. They must outlive the flow.
struct WindowHosts {
  MessageHost* messages = nullptr;
  InputHost* input = nullptr;
  FileDialogHost* dialogs = nullptr;
  UrlOpener* opener = nullptr;
  YieldHost* yielder = nullptr;      // optional: the window yields through Qt
  ProgressHost* progress = nullptr;  // optional: the window shows its own progress box
};

class WindowFlow {
 public:
  // The store must outlive the flow. end_program defaults to leaving the event loop.
  WindowFlow(SettingsStore& settings, const WindowHosts& hosts, DataAccess data,
             std::function<void()> end_program = {});
  ~WindowFlow();

  // Runs the start-up sequence and shows the database window unless the sequence moved on to
  // the import window. A non-empty opened_database replaces the saved database path, as if
  // typed into the database box. False when the program must end at once.
  bool Start(const QString& opened_database = QString());

  Form1* form1() const { return form1_.get(); }
  // The import window, built and loaded the first time it is asked for.
  Form2* form2();
  bool form2Loaded() const { return form2_ != nullptr; }

  // Hides both windows and ends the program.
  void EndProgram();
  bool ended() const { return ended_; }

 private:
  class Selection;

  SettingsStore& settings_;
  WindowHosts hosts_;
  DataAccess data_;
  std::unique_ptr<ado::ComponentRegistry> own_registry_;
  std::unique_ptr<Selection> selection_;
  std::function<void()> end_program_;
  std::unique_ptr<Form1> form1_;
  std::unique_ptr<Form2> form2_;
  bool ended_ = false;
};

}  // namespace tq

#endif  // TABLOQUILL_APP_WINDOW_FLOW_H_
