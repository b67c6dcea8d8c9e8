// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/file_list_handlers.h"

#include <QAbstractButton>
#include <exception>

#include "app/error_report.h"
#include "app/program_folder.h"
#include "app/qt_ui_host.h"
#include "filelist/samples.h"

namespace tq {

// Each host left null in `services` is replaced by a desktop default held in an own_ pointer.
// After construction, services_ therefore never holds a null input, dialog, yielder or opener.
// Pointer and messages pass through as given, and may still be null.
FileListHandlers::FileListHandlers(FileListView* view, const FileListServices& services,
                                   QObject* parent)
    : QObject(parent), view_(view), services_(services) {
  if (services_.input == nullptr) {
    own_input_ = std::make_unique<QtInputHost>();
    services_.input = own_input_.get();
  }
  if (services_.dialog == nullptr) {
    own_dialog_ = std::make_unique<QtFileDialogHost>();
    services_.dialog = own_dialog_.get();
  }
  if (services_.yielder == nullptr) {
    own_yielder_ = std::make_unique<QtYieldHost>();
    services_.yielder = own_yielder_.get();
  }
  if (services_.opener == nullptr) {
    own_opener_ = std::make_unique<DesktopUrlOpener>();
    services_.opener = own_opener_.get();
  }
  // The view gets the same pointer, messages and yielder, so its Delete key, double-click and
  // drops see the same busy flag and report boxes as the buttons.
  view_->SetHosts(services_.pointer, services_.messages, services_.yielder);
  // Built only after the defaults are filled in, so AddFileCommands receives the owned hosts
  // rather than nulls.
  adding_ = std::make_unique<AddFileCommands>(
      view_->list(),
      AddFileCommands::Hosts{services_.settings, services_.pointer, services_.messages,
                             services_.input, services_.dialog, services_.yielder});
}

FileListHandlers::~FileListHandlers() = default;

void FileListHandlers::Connect(QAbstractButton* move_up, QAbstractButton* add_files,
                               QAbstractButton* add_folder, QAbstractButton* move_down,
                               QAbstractButton* clear_list, QAbstractButton* load_samples) {
  const std::pair<QAbstractButton*, void (FileListHandlers::*)()> bindings[] = {
      {move_up, &FileListHandlers::PushButton2_Click},
      {add_files, &FileListHandlers::PushButton3_Click},
      {add_folder, &FileListHandlers::PushButton4_Click},
      {move_down, &FileListHandlers::PushButton7_Click},
      {clear_list, &FileListHandlers::PushButton9_Click},
      {load_samples, &FileListHandlers::PushButton10_Click},
  };
  // A null button is skipped, so a window lacking one of the buttons still gets the others
  // connected.
  for (const auto& [button, handler] : bindings) {
    if (button != nullptr) connect(button, &QAbstractButton::clicked, this, handler);
  }
}

void FileListHandlers::Trap(const char* handler, int line, const std::function<void()>& step) {
  // Only exceptions derived from std::exception are caught. Their text is converted from the local
  // 8-bit encoding and reported under "Form2." plus the handler name, through services_.messages,
  // which must not be null.
  try {
    step();
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, QString::fromLocal8Bit(error.what()),
                QStringLiteral("Form2.") + QLatin1StringView(handler), line);
  }
}

void FileListHandlers::PushButton2_Click() {
  Trap("PushButton2_Click", 108, [this] { view_->commands()->MoveUp(); });
}

void FileListHandlers::PushButton3_Click() {
  Trap("PushButton3_Click", 112, [this] { adding_->AddTextFiles(); });
}

void FileListHandlers::PushButton4_Click() {
  Trap("PushButton4_Click", 118, [this] { adding_->AddAllFilesInFolder(); });
}

void FileListHandlers::PushButton7_Click() {
  Trap("PushButton7_Click", 108, [this] { view_->commands()->MoveDown(); });
}

void FileListHandlers::PushButton9_Click() {
  Trap("PushButton9_Click", 100, [this] { view_->commands()->ClearList(); });
}

void FileListHandlers::PushButton10_Click() {
  Trap("PushButton10_Click", 100, [this] {
    // An empty program_folder falls back to ProgramFolder(), read afresh on each click; the count
    // LoadSampleFiles returns is not used.
    const QString folder =
        services_.program_folder.isEmpty() ? ProgramFolder() : services_.program_folder;
    LoadSampleFiles(
        view_->list(),
        SampleHosts{services_.settings, services_.messages, services_.opener, services_.yielder},
        folder);
  });
}

}  // namespace tq
