// Copyright 2026 Harrowfen. All rights reserved.
//
// Program entry: the database window's load is the start-up sequence; the event loop runs
// until either window is closed. The one argument taken is a database to open (what the
// desktop entry's "Open with" passes); it goes into the database box as if typed.

#include <QApplication>
#include <QFileInfo>

#include "app/engine_data_access.h"
#include "app/window_flow.h"
#include "db/component.h"
#include "filelist/url_opener.h"
#include "shell/qt_ui_host.h"
#include "shell/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Ties the windows to the installed desktop entry (its icon and name in the task bar).
  QGuiApplication::setDesktopFileName(QStringLiteral(TQ_DESKTOP_ID));
  // Made absolute: the box's text is saved and read again by later starts from anywhere.
  const QStringList arguments = QCoreApplication::arguments();
  QString opened_database;
  if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
    opened_database = QFileInfo(arguments.at(1)).absoluteFilePath();
  }
  tq::SettingsStore settings;
  tq::QtMessageHost messages;
  tq::QtInputHost input;
  tq::QtFileDialogHost dialogs;
  tq::DesktopUrlOpener opener;
  tq::WindowHosts hosts;
  hosts.messages = &messages;
  hosts.input = &input;
  hosts.dialogs = &dialogs;
  hosts.opener = &opener;
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  tq::WindowFlow* flow_ptr = nullptr;
  tq::WindowFlow flow(settings, hosts, tq::EngineDataAccess(registry, messages, [&flow_ptr] {
                        return flow_ptr->form1();
                      }));
  flow_ptr = &flow;
  if (!flow.Start(opened_database)) return 0;
  return app.exec();
}
