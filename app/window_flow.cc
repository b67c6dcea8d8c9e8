// Copyright 2026 Harrowfen. All rights reserved.

#include "app/window_flow.h"

#include <QCoreApplication>

#include "app/form1.h"
#include "app/form2.h"
#include "app/startup_sequence.h"
#include "db/access_module.h"
#include "shell/program_folder.h"

namespace tq {

// The database the import run writes to: what the database window shows at each call.
class WindowFlow::Selection : public access_module::DatabaseSelection {
 public:
  // Only Form2 is handed this selection, and Form2 is built after form1_ is set, so form1_ is
  // never null when it is read here.
  explicit Selection(const WindowFlow* flow) : flow_(flow) {}
  QString databasePath() const override { return flow_->form1_->databasePath(); }
  QString databasePassword() const override { return flow_->form1_->databasePassword(); }

 private:
  const WindowFlow* flow_;
};

WindowFlow::WindowFlow(SettingsStore& settings, const WindowHosts& hosts, DataAccess data,
                       std::function<void()> end_program)
    : settings_(settings),
      hosts_(hosts),
      data_(std::move(data)),
      selection_(std::make_unique<Selection>(this)),
      end_program_(std::move(end_program)) {
  // Without a given registry the flow builds the standard classes itself; own_registry_ keeps them
  // alive as long as the flow, since data_.registry and the import window only point at them.
  if (data_.registry == nullptr) {
    own_registry_ =
        std::make_unique<ado::ComponentRegistry>(ado::ComponentRegistry::WithStandardClasses());
    data_.registry = own_registry_.get();
  }
  Form1Services services;
  services.settings = &settings_;
  services.messages = hosts_.messages;
  services.file_dialog = hosts_.dialogs;
  services.get_access_tables = data_.get_access_tables;
  // This calls form2(), so the first fill of the import list also builds and loads the import
  // window; nothing is done when no list filler was given.
  services.add_tables_to_import_list = [this](const QString& path, const QString& password) {
    if (data_.add_tables_to_listbox) data_.add_tables_to_listbox(form2()->list1(), path, password);
  };
  services.show_import_window = [this] { form2()->show(); };
  services.end_program = [this] { EndProgram(); };
  form1_ = std::make_unique<Form1>(std::move(services));
}

WindowFlow::~WindowFlow() = default;

// The window is built lazily; its Form_Load runs once, straight after construction and before the
// pointer is first returned.
Form2* WindowFlow::form2() {
  if (form2_ == nullptr) {
    Form2Services services;
    services.settings = &settings_;
    services.messages = hosts_.messages;
    services.input = hosts_.input;
    services.file_dialog = hosts_.dialogs;
    services.opener = hosts_.opener;
    services.yielder = hosts_.yielder;
    services.progress = hosts_.progress;
    services.database = selection_.get();
    services.registry = data_.registry;
    services.show_database_window = [this] { form1_->show(); };
    services.end_program = [this] { EndProgram(); };
    form2_ = std::make_unique<Form2>(std::move(services));
    form2_->Form_Load();
  }
  return form2_.get();
}

bool WindowFlow::Start(const QString& opened_database) {
  StartupServices services;
  services.opened_database = opened_database;
  services.settings = &settings_;
  services.messages = hosts_.messages;
  services.is_provider_available = data_.is_provider_available;
  // The sequence may already have shown the import window through show_import_window; on false
  // neither window is shown.
  if (!StartupSequence(*form1_, services)) return false;
  // When the saved database opened, the import window is up; only it is shown.
  if (form2_ == nullptr || !form2_->isVisible()) form1_->show();
  return true;
}

void WindowFlow::EndProgram() {
  // Both windows' end_program callbacks land here; ended_ makes every later call return at once,
  // so the windows are stopped and end_program_ runs only once.
  if (ended_) return;
  ended_ = true;
  form1_->hide();
  if (form2_ != nullptr) {
    form2_->StopForProgramEnd();
    form2_->hide();
  }
  // An empty end_program_ falls back to leaving the event loop with exit code 0.
  if (end_program_) {
    end_program_();
  } else {
    QCoreApplication::exit(0);
  }
}

}  // namespace tq
