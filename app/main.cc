// Copyright 2026 Harrowfen. All rights reserved.
//
// Program entry: the database window's load is the start-up sequence; the event loop runs
// until either window is closed.

#include <QApplication>

#include "app/engine_data_access.h"
#include "shell/qt_ui_host.h"
#include "shell/settings_store.h"
#include "app/window_flow.h"
#include "db/component.h"
#include "filelist/url_opener.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
  if (!flow.Start()) return 0;
  return app.exec();
}
