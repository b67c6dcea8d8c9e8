// Copyright 2026 Harrowfen. All rights reserved.

#include "app/startup_sequence.h"

#include <exception>

#include "app/form1.h"
#include "shell/app_icon.h"
#include "shell/app_title.h"
#include "shell/appearance.h"
#include "shell/error_report.h"
#include "shell/program_folder.h"
#include "shell/setting_keys.h"
#include "shell/settings_store.h"

namespace tq {
namespace {

// Location under which every start-up failure is reported, since this sequence is the database
// window's load.
constexpr char kLoad[] = "Form1.Form_Load";

class Steps {
 public:
  explicit Steps(MessageHost& messages) : messages_(messages) {}

  // Reports a failure that a step returns instead of throwing, under the same location.
  void Report(const QString& description, int line) {
    ErrorReport(messages_, description, QLatin1String(kLoad), line);
  }

  // Runs one step; a failure is reported with the step's marker.
  template <typename F>
  void Run(int line, F&& step) {
    try {
      step();
    } catch (const std::exception& error) {
      Report(QString::fromUtf8(error.what()), line);
    }
  }

 private:
  MessageHost& messages_;
};

}  // namespace

bool StartupSequence(Form1& form1, const StartupServices& services) {
  Steps steps(*services.messages);
  // ApplySkin reports failure by returning false with a message; that message is reported with the
  // same marker as a thrown failure.
  steps.Run(100, [&] {
    QString error;
    if (!ApplySkin(&form1, &error)) steps.Report(error, 100);
  });
  steps.Run(106, [&] {
    form1.setWindowTitle(QLatin1String(kDisplayName));
    form1.setWindowIcon(ApplicationIcon());
    SetApplicationTitle();
  });
  // A missing pointer file is not an error; only a failed load is reported.
  const QString hand = ProgramFolder() + QStringLiteral("/HAND-M.CUR");
  if (FileExists(hand)) {
    steps.Run(126, [&] {
      QString error;
      if (!form1.pointer()->LoadImageFile(hand, &error)) steps.Report(error, 126);
    });
  }
  // A database given on the command line takes the place of the saved path. Without one, the saved
  // path is used, which is empty when none was saved.
  steps.Run(128, [&] {
    // The box's change handler saves an opened database as the new saved path.
    form1.text1()->setText(
        services.opened_database.isEmpty()
            ? services.settings->getSetting(QLatin1String(setting_keys::kDatabase), QString())
            : services.opened_database);
  });
  steps.Run(130, [&] {
    form1.text2()->setText(
        services.settings->getSetting(QLatin1String(setting_keys::kPassword), QString()));
  });
  bool available = false;
  steps.Run(136, [&] {
    // With no check given, the provider counts as available. A check that throws is reported and
    // leaves available false.
    available = !services.is_provider_available || services.is_provider_available();
  });
  // Without the provider, start-up stops, and false tells the caller not to go on.
  if (!available) return false;
  // Only when the box names an existing file does start-up press "Next >" by itself, going on to
  // the import window if the database opens.
  if (FileExists(form1.text1()->text())) {
    steps.Run(134, [&] { form1.PushButton3_Click(); });
  }
  return true;
}

}  // namespace tq
