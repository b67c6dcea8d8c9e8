// Copyright 2026 Harrowfen. All rights reserved.

#include "app/form1.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <exception>

#include "db/ado_error.h"
#include "shell/app_title.h"
#include "shell/appearance.h"
#include "shell/error_report.h"
#include "shell/form_layout.h"
#include "shell/program_folder.h"
#include "shell/setting_keys.h"
#include "shell/settings_store.h"

namespace tq {
namespace {

// Prefix of every location this window passes to ErrorReport, giving for example
// "Form1.PushButton3_Click".
constexpr char kWindow[] = "Form1.";

// The description an error report shows for a failure thrown by the data-access part.
QString Describe(const std::exception& error) {
  // An AdoError carries its own description; any other exception falls back to what(), read as
  // UTF-8.
  if (const auto* ado_error = dynamic_cast<const ado::AdoError*>(&error)) {
    return ado_error->description();
  }
  return QString::fromUtf8(error.what());
}

// The control is created as a child of parent, so Qt deletes it with the parent. It is named so
// that it can be looked up by that object name.
template <typename T>
T* Make(QWidget* parent, const char* name) {
  auto* control = new T(parent);
  control->setObjectName(QLatin1String(name));
  return control;
}

}  // namespace

QString NoDatabaseFileMessage(const QString& path) {
  // A path of only spaces counts as no path, so the user is told how to name a file instead of
  // being shown a blank path.
  if (path.trimmed().isEmpty()) {
    return QStringLiteral("No database file is named. Type its path or choose it with \"...\".");
  }
  return QStringLiteral("There is no file at\r\n%1\r\nCheck the path of the database.").arg(path);
}

FileOpenRequest DatabaseFileRequest() {
  FileOpenRequest request;
  // Explorer-style dialog, long file names, read-only box shown and ticked.
  request.flags = 524288 + 2097152 + 1;
  request.title = QStringLiteral("Select Access Database");
  // Pairs of description and pattern are separated by |. The first pattern, *.*db, matches both
  // .mdb and .accdb files.
  request.filter = QStringLiteral(
      "All Microsoft Databases (*.mdb;*.accdb)|*.*db|Microsoft Database (*.mdb)|*.mdb|"
      "Microsoft 2007 Database (*.accdb)|*.accdb|");
  return request;
}

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("Form1"));
  BuildControls();
  // Made after BuildControls, because every surface handed to it must already exist.
  pointer_ = new PointerSetting(this);
  pointer_->AddHoverSurface(this, false);
  pointer_->AddHoverSurface(frame1_, false);
  pointer_->AddHoverSurface(text1_, false);
  pointer_->AddHoverSurface(text2_, false);
  pointer_->AddHoverSurface(push_button1_, true);
  pointer_->AddHoverSurface(push_button3_, true);
  pointer_->AddHoverSurface(push_button5_, true);
  pointer_->AddQuietSurface(label5_);
  pointer_->AddQuietSurface(lbl_password_);
}

void Form1::BuildControls() {
  const QFont text_font = ArialBold(9);
  const QFont button_font = ArialBold(11.25);
  // The window and each control are laid out in twips and converted to pixels. The window has a
  // fixed size, so the user cannot resize it.
  setFixedSize(TwipsToPixelsX(8040), TwipsToPixelsY(2085));

  frame1_ = Make<QGroupBox>(this, "Frame1");
  frame1_->setTitle(QStringLiteral("Access Database"));
  frame1_->setFont(text_font);
  PlaceTwips(frame1_, 120, 120, 7800, 1335);

  label5_ = Make<QLabel>(frame1_, "Label5");
  label5_->setText(QStringLiteral("MDB or ACCDB File:"));
  PlaceTwips(label5_, 240, 345, 1935, 255);

  text1_ = Make<QLineEdit>(frame1_, "Text1");
  PlaceTwips(text1_, 2280, 300, 4695, 345);

  push_button5_ = Make<QPushButton>(frame1_, "PushButton5");
  push_button5_->setText(QStringLiteral("..."));
  PlaceTwips(push_button5_, 7080, 300, 450, 345);

  lbl_password_ = Make<QLabel>(frame1_, "lblPassword");
  lbl_password_->setText(QStringLiteral("Password (if required):"));
  PlaceTwips(lbl_password_, 240, 840, 1950, 225);

  text2_ = Make<QLineEdit>(frame1_, "Text2");
  text2_->setEchoMode(QLineEdit::Password);
  // Every character of the password is drawn as an asterisk.
  text2_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  PlaceTwips(text2_, 2280, 800, 5265, 345);

  push_button1_ = Make<QPushButton>(this, "PushButton1");
  push_button1_->setText(QStringLiteral("Load Sample/Example Database"));
  PlaceTwips(push_button1_, 120, 1580, 3840, 405);

  push_button3_ = Make<QPushButton>(this, "PushButton3");
  push_button3_->setText(QStringLiteral("Next >"));
  PlaceTwips(push_button3_, 4080, 1580, 3840, 405);

  // Each control is cast to QWidget so that the initializer list has one element type.
  for (QWidget* control : {static_cast<QWidget*>(label5_), static_cast<QWidget*>(text1_),
                           static_cast<QWidget*>(lbl_password_), static_cast<QWidget*>(text2_)}) {
    control->setFont(text_font);
  }
  for (QPushButton* button : {push_button1_, push_button3_, push_button5_}) {
    button->setFont(button_font);
    // With auto-default off, a focused button does not become the default button for Enter.
    button->setAutoDefault(false);
  }
  // Runs after the fonts are set, because the width a caption needs depends on its font.
  WidenControlsToTheirCaptions(this);

  // Tab order: Text1, the browse button, Text2, the sample button, "Next >".
  setTabOrder(text1_, push_button5_);
  setTabOrder(push_button5_, text2_);
  setTabOrder(text2_, push_button1_);
  setTabOrder(push_button1_, push_button3_);

  // Applied once every control exists, so that all of them receive it.
  ApplyDesignedWhite(this);

  connect(push_button1_, &QPushButton::clicked, this, &Form1::PushButton1_Click);
  connect(push_button3_, &QPushButton::clicked, this, &Form1::PushButton3_Click);
  connect(push_button5_, &QPushButton::clicked, this, &Form1::PushButton5_Click);
  // Every change, whether typed or set by code (browse, sample, start-up), saves the path at once
  // through Text1_Change.
  connect(text1_, &QLineEdit::textChanged, this, &Form1::Text1_Change);
  // Focus events of both boxes pass through eventFilter below.
  text1_->installEventFilter(this);
  text2_->installEventFilter(this);
}

void Form1::PushButton1_Click() {
  // The sample is not looked for here; "Next >" finds out.
  text1_->setText(ProgramFolder() + QStringLiteral("/Samples2/sample.mdb"));
}

void Form1::PushButton5_Click() {
  const QString where = QLatin1String(kWindow) + QStringLiteral("PushButton5_Click");
  QString chosen;
  try {
    // The dialog may return several files; only the first is used. An empty list, as on cancel,
    // leaves the box as it was.
    const QStringList files = services_.file_dialog->ShowOpen(DatabaseFileRequest());
    if (!files.isEmpty()) chosen = files.first();
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, Describe(error), where, 108);
    return;
  }
  // Setting the text fires Text1_Change, which saves the new path.
  if (!chosen.isEmpty()) text1_->setText(chosen);
}

void Form1::PushButton3_Click() {
  const QString where = QLatin1String(kWindow) + QStringLiteral("PushButton3_Click");
  // Stays nullopt when no get_access_tables is given, and that case is then treated like a missing
  // file.
  std::optional<QStringList> tables;
  bool failed = false;
  try {
    if (services_.get_access_tables) tables = services_.get_access_tables(text1_->text());
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, Describe(error), where, 100);
    failed = true;
  }
  // The failure has already been reported; the window stays open so the user can change the path
  // or password.
  if (failed) return;
  // nullopt means the path names no file. For example, an empty box gets the "No database file is
  // named" text, while a path to nothing gets "There is no file at" followed by the path.
  if (!tables.has_value()) {
    services_.messages->ShowMessage(NoDatabaseFileMessage(text1_->text()), ApplicationTitle(),
                                    MessageIcon::kNone);
    return;
  }
  // The database opened with this password: now it is worth keeping. A password the secret
  // store does not take is simply not kept; the user types it again next time.
  services_.settings->saveSetting(QLatin1String(setting_keys::kPassword), text2_->text());
  // The two later steps each catch their own failures, so a failed list fill still shows the
  // import window and still hides this one.
  try {
    if (services_.add_tables_to_import_list) {
      services_.add_tables_to_import_list(text1_->text(), text2_->text());
    }
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, Describe(error), where, 106);
  }
  try {
    if (services_.show_import_window) services_.show_import_window();
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, Describe(error), where, 108);
  }
  // The window is hidden rather than closed, because closeEvent ends the program.
  hide();
}

void Form1::Text1_Change() {
  // Saved on every keystroke, so the last text is what the next start reads back.
  services_.settings->saveSetting(QLatin1String(setting_keys::kDatabase), text1_->text());
}

void Form1::closeEvent(QCloseEvent* event) {
  // The event is accepted first, so the window closes whatever end_program does; a null
  // end_program only closes the window.
  event->accept();
  if (services_.end_program) services_.end_program();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  // Only focus-in on the two boxes is handled. Selecting all on focus makes the next typing
  // replace the whole text.
  if (event->type() == QEvent::FocusIn && (watched == text1_ || watched == text2_)) {
    static_cast<QLineEdit*>(watched)->selectAll();  // typing replaces the whole text
  }
  // Passed on so that every event still reaches its target as usual.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tq
