// Copyright 2026 Harrowfen. All rights reserved.
//
// The start-up sequence: the load of the database window, run once before it is shown.

#ifndef TABLOQUILL_APP_STARTUP_SEQUENCE_H_
#define TABLOQUILL_APP_STARTUP_SEQUENCE_H_

#include <QString>
#include <functional>

#include "shell/ui_host.h"

namespace tq {

class Form1;
class SettingsStore;

struct StartupServices {
  SettingsStore* settings = nullptr;
  MessageHost* messages = nullptr;
  // The data-provider check; it shows its own message. False ends the program.
  std::function<bool()> is_provider_available;
  // A database the program was started with (a file manager's "Open with"); when given it
  // takes the place of the saved path in the database box, as if typed there.
  QString opened_database;
};

// Runs the steps in order, each reported at "Form1.Form_Load" with its marker when it fails
// and followed by the next: [100] skin and colours, [106] caption, icon and application title,
// [124]/[126] the hand pointer, [128] the saved database path, [130] the saved password,
// [136] the provider check, [132]/[134] "Next >" when the saved database exists.
// Returns false when the program must end without showing a window.
bool StartupSequence(Form1& form1, const StartupServices& services);

}  // namespace tq

#endif  // TABLOQUILL_APP_STARTUP_SEQUENCE_H_
