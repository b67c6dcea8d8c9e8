// Copyright 2026 Harrowfen. All rights reserved.

#include "app/engine_data_access.h"

#include <QDesktopServices>
#include <QUrl>
#include <memory>

#include "shell/app_title.h"
#include "shell/error_report.h"
#include "db/access_module.h"
#include "app/form1.h"
#include "db/odbc_provider.h"

namespace tq {
namespace {

// The path and password as the database window shows them at the moment of each call.
class WindowSelection : public access_module::DatabaseSelection {
 public:
  // The window is fetched again on every call rather than held, so the selection can be built
  // before the database window exists and always reads the boxes' current text. With no window,
  // both values are empty strings.
  explicit WindowSelection(std::function<Form1*()> form1) : form1_(std::move(form1)) {}
  QString databasePath() const override {
    const Form1* window = form1_();
    return window != nullptr ? window->databasePath() : QString();
  }
  QString databasePassword() const override {
    const Form1* window = form1_();
    return window != nullptr ? window->databasePassword() : QString();
  }

 private:
  std::function<Form1*()> form1_;
};

// Adapts a QListWidget to the list-box interface the data-access module fills. list_ is not owned;
// here the adapter lives for one fill call only.
class ListWidgetBox : public access_module::ListBox {
 public:
  explicit ListWidgetBox(QListWidget* list) : list_(list) {}
  void Clear() override { list_->clear(); }
  void AddItem(const QString& text) override { list_->addItem(text); }
  int ListCount() const override { return list_->count(); }
  void setListIndex(int index) override { list_->setCurrentRow(index); }

 private:
  QListWidget* list_;
};

// Routes the provider check's yes/no question through the program's message host and opens its
// link on the desktop. It lives for one check only.
class ProviderHost : public odbc_provider::ProviderCheckHost {
 public:
  explicit ProviderHost(MessageHost& messages) : messages_(messages) {}
  bool askYesNo(const QString& text, const QString& title) override {
    return messages_.AskYesNo(text, title);
  }
  void openUrl(const QString& url) override { QDesktopServices::openUrl(QUrl(url)); }

 private:
  MessageHost& messages_;
};

}  // namespace

DataAccess EngineDataAccess(const ado::ComponentRegistry& registry, MessageHost& messages,
                            std::function<Form1*()> form1) {
  // Shared by the two table lambdas, so every copy of the returned DataAccess reads the window
  // through this one selection object.
  auto selection = std::make_shared<WindowSelection>(std::move(form1));
  DataAccess data;
  data.registry = &registry;
  // registry and messages are captured by reference, which is why both must outlive the returned
  // DataAccess.
  data.is_provider_available = [&registry, &messages] {
    ProviderHost host(messages);
    return odbc_provider::IsProviderAvailable(registry, host, ApplicationTitle());
  };
  data.get_access_tables = [&registry, selection](const QString& path) {
    return access_module::GetAccessTables(registry, *selection, path);
  };
  data.add_tables_to_listbox = [&registry, &messages, selection](QListWidget* list,
                                                                 const QString& path,
                                                                 const QString& password) {
    ListWidgetBox box(list);
    access_module::AddTablesToAccessListbox(
        registry, *selection, box, path, password,
        [&messages](const QString& description, const QString& location, int line) {
          ErrorReport(messages, description, location, line);
        });
  };
  return data;
}

}  // namespace tq
