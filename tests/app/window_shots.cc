// Copyright 2026 Harrowfen. All rights reserved.
//
// Draws both windows as the program shows them and saves each as a PNG, for looking at the
// layout under a real display server (xvfb-run). Settings and program folder are temporary.
//
//   window_shots OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/form1.h"
#include "app/form2.h"
#include "app/window_flow.h"
#include "scripted_ui_host.h"
#include "shell/program_folder.h"
#include "shell/settings_store.h"
#include "stand_in_data_access.h"

namespace {

bool Save(QWidget* window, const QString& path) {
  window->raise();
  window->activateWindow();
  QTest::qWait(300);
  return window->grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_shots OUTPUT_FOLDER\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  // The program folder laid out by the build: cursor, skin file and samples.
  tq::SetProgramFolderForTesting(QStringLiteral(TQ_PROGRAM_DIR));
  QTemporaryDir config;
  tq::SettingsStore settings(config.path(), QStringLiteral("Tabloquill window shots"));
  tq::ScriptedMessageHost messages;
  tq::ScriptedInputHost input;
  tq::ScriptedFileDialogHost dialogs;
  tq::WindowHosts hosts;
  hosts.messages = &messages;
  hosts.input = &input;
  hosts.dialogs = &dialogs;
  tq::WindowFlow flow(settings, hosts, tq::StandInDataAccess(), [] {});
  if (!flow.Start()) return 1;
  tq::Form1* form1 = flow.form1();
  form1->text1()->setText(QStringLiteral("/home/user/Documents/Orders.accdb"));
  form1->text2()->setText(QStringLiteral("secret"));
  bool ok = Save(form1, out + QStringLiteral("/form1.png"));

  tq::Form2* form2 = flow.form2();
  form2->fileList()->AppendAll({QStringLiteral("/home/user/data/customers.txt"),
                                QStringLiteral("/home/user/data/orders 2021.csv"),
                                QStringLiteral("/home/user/data/very/long/folder/names/that/run/"
                                               "past/the/edge/of/the/list/products.txt")});
  form2->list1()->addItems({QStringLiteral("Customers"), QStringLiteral("Orders")});
  form2->list1()->setCurrentRow(0);
  form2->show();
  form1->hide();
  ok = Save(form2, out + QStringLiteral("/form2-create.png")) && ok;
  form2->panel()->option(2)->click();
  ok = Save(form2, out + QStringLiteral("/form2-append.png")) && ok;
  // The two options beyond the original panel, ticked, in create mode.
  form2->panel()->option(1)->click();
  form2->panel()->check3()->click();
  form2->panel()->check4()->click();
  ok = Save(form2, out + QStringLiteral("/form2-csv-options.png")) && ok;
  std::printf("%s\n", ok ? "saved" : "failed");
  return ok ? 0 : 1;
}
