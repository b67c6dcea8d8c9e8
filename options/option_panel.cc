// Copyright 2026 Harrowfen. All rights reserved.

#include "options/option_panel.h"

#include <exception>

#include "options/help_messages.h"
#include "options/stored_import_options.h"
#include "shell/app_title.h"
#include "shell/error_report.h"
#include "shell/form_layout.h"
#include "shell/pointer_setting.h"
#include "shell/setting_keys.h"
#include "shell/settings_store.h"

namespace tq {
namespace {

// Creates a control owned by parent, so Qt deletes it with its parent. It also sets the object
// name and hands the four numbers to PlaceTwips unchanged; every position and size in
// BuildControls is in those units.
template <typename T>
T* Make(QWidget* parent, const QString& name, int left, int top, int width, int height) {
  auto* control = new T(parent);
  control->setObjectName(name);
  PlaceTwips(control, left, top, width, height);
  return control;
}

// The object name of option button n, for example 5 gives "Option5"; the same text is that
// button's settings key and, followed by "_Click", the handler name in error reports.
QString OptionName(int number) { return QStringLiteral("Option%1").arg(number); }

// The stored check-box states (0 clear, 1 ticked, 2 greyed) and Qt's (greyed is 1, ticked 2).
Qt::CheckState ToQt(CheckState state) {
  // Stored 2 (greyed) becomes Qt's PartiallyChecked; kUnchecked and any value outside the
  // enumeration fall through to Unchecked.
  switch (state) {
    case CheckState::kChecked:
      return Qt::Checked;
    case CheckState::kGrayed:
      return Qt::PartiallyChecked;
    case CheckState::kUnchecked:
      break;
  }
  return Qt::Unchecked;
}

// The inverse of ToQt, so a greyed box is stored as 2 and a ticked one as 1 again; any other Qt
// state reads as unchecked.
CheckState FromQt(Qt::CheckState state) {
  switch (state) {
    case Qt::Checked:
      return CheckState::kChecked;
    case Qt::PartiallyChecked:
      return CheckState::kGrayed;
    case Qt::Unchecked:
      break;
  }
  return CheckState::kUnchecked;
}

}  // namespace

// The window is the QObject parent, so the panel is deleted with it. BuildControls runs before
// Connect, so the design state it sets saves nothing to the store.
OptionPanel::OptionPanel(QWidget* window, SettingsStore& settings, MessageHost& messages)
    : QObject(window), settings_(settings), messages_(messages) {
  BuildControls(window);
  Connect();
}

void OptionPanel::BuildControls(QWidget* window) {
  // make_frame and make_option keep each control at index number - 1, so frame(n) and option(n)
  // find it by the number in its name; below, frames 1 to 5 and options 1 to 9 are each made once.
  auto make_frame = [this](QWidget* parent, int number, const char* caption, int left, int top,
                           int width, int height) {
    auto* frame =
        Make<QGroupBox>(parent, QStringLiteral("Frame%1").arg(number), left, top, width, height);
    frame->setTitle(QLatin1String(caption));
    frames_[number - 1] = frame;
    return frame;
  };
  auto make_option = [this](QWidget* parent, int number, const char* caption, int left, int top,
                            int width, int height) {
    auto* option = Make<QRadioButton>(parent, OptionName(number), left, top, width, height);
    option->setText(QLatin1String(caption));
    options_[number - 1] = option;
    return option;
  };
  // Every "?" button is 495 by 330 and not auto-default, so a focused help button does not become
  // the window's default button.
  auto make_help = [](QWidget* parent, const char* name, int left, int top) {
    auto* button = Make<QPushButton>(parent, QLatin1String(name), left, top, 495, 330);
    button->setText(QStringLiteral("?"));
    button->setAutoDefault(false);
    return button;
  };

  QGroupBox* frame1 = make_frame(window, 1, "Separation Options", 120, 4260, 7800, 1815);
  label1_ = Make<QLabel>(frame1, QStringLiteral("Label1"), 240, 300, 3135, 255);
  label1_->setText(QStringLiteral("In text file, fields are separated by:"));
  make_option(frame1, 5, "Comma-space", 360, 650, 1695, 255);
  make_option(frame1, 6, "Comma", 360, 1000, 1095, 255);
  make_option(frame1, 7, "Other", 360, 1350, 855, 255);
  text3_ = Make<QLineEdit>(frame1, QStringLiteral("Text3"), 1320, 1320, 2415, 330);
  push_button6_ = make_help(frame1, "PushButton6", 3840, 1320);
  check3_ = Make<QCheckBox>(frame1, QStringLiteral("Check3"), 3480, 650, 4200, 255);
  check3_->setText(QStringLiteral("Fields may be enclosed in double quotes"));

  // Frame3 is one row taller than the original panel, for Check4; what lies below it moves
  // down by that row.
  constexpr int kRow = kCheck4RowTwips;
  // With kRow at 350, Frame2 is 5615 high. Frame3, Frame5, Option2 and Frame4 are placed inside
  // Frame2, so their tops are measured from Frame2's top, not from the window's.
  QGroupBox* frame2 =
      make_frame(window, 2, "Create / Append Options", 120, 6150, 7800, 5265 + kRow);
  make_option(frame2, 1, "Create New Table From Text File", 180, 300, 3495, 255);
  QGroupBox* frame3 = make_frame(frame2, 3, "Column Options", 360, 570, 6975, 1005 + kRow);
  make_option(frame3, 3, "First line in file will be used to create table column names", 240, 300,
              5175, 255);
  make_option(frame3, 4, " You will specify columns names after clicking 'Start'", 240, 650, 5055,
              255);
  check4_ = Make<QCheckBox>(frame3, QStringLiteral("Check4"), 240, 1000, 2775, 255);
  check4_->setText(QStringLiteral("Detect column types"));
  QGroupBox* frame5 = make_frame(frame2, 5, "Table Name Option", 360, 1620 + kRow, 6975, 1155);
  make_option(frame5, 8, "Use this prefix for all tables:", 240, 300, 2775, 225);
  text2_ = Make<QLineEdit>(frame5, QStringLiteral("Text2"), 3120, 265, 3495, 330);
  make_option(frame5, 9, "Use filename as name for table", 240, 750, 3015, 225);
  push_button11_ = make_help(frame5, "PushButton11", 3360, 690);
  make_option(frame2, 2, "Append To Existing Table Using Text File", 180, 2850 + kRow, 4095, 255);
  QGroupBox* frame4 = make_frame(frame2, 4, "Append Options", 420, 3120 + kRow, 6855, 1995);
  label2_ = Make<QLabel>(frame4, QStringLiteral("Label2"), 240, 300, 2055, 255);
  label2_->setText(QStringLiteral("Append To This Table:"));
  // One selection at most: readImportOptions takes the first selected item as the append target.
  list1_ = Make<QListWidget>(frame4, QStringLiteral("List1"), 2160, 300, 4335, 1185);
  list1_->setSelectionMode(QAbstractItemView::SingleSelection);
  push_button8_ = make_help(frame4, "PushButton8", 240, 600);
  check2_ = Make<QCheckBox>(frame4, QStringLiteral("Check2"), 240, 1590, 5220, 255);
  check2_->setText(
      QStringLiteral("Ignore first line in file because it is a header row (title row)"));

  // The fonts are set once every control exists; the frames and option buttons are reached through
  // the arrays, the other controls through the list below.
  const QFont text_font = ArialBold(9);
  for (QGroupBox* frame : frames_) frame->setFont(text_font);
  for (QRadioButton* option : options_) option->setFont(text_font);
  for (QWidget* control : std::initializer_list<QWidget*>{label1_, label2_, text2_, text3_, list1_,
                                                          check2_, check3_, check4_}) {
    control->setFont(text_font);
  }
  const QFont help_font = ArialBold(11.25);
  for (QPushButton* button : {push_button6_, push_button8_, push_button11_}) {
    button->setFont(help_font);
  }

  // Each button's id is its option number; SaveGroup and SetOption rely on that to rebuild
  // "OptionN" keys. In an exclusive group, selecting one button clears the other, and both emit
  // buttonToggled.
  auto make_group = [this](std::initializer_list<int> numbers) {
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int number : numbers) group->addButton(option(number), number);
    return group;
  };
  separator_group_ = make_group({5, 6, 7});
  mode_group_ = make_group({1, 2});
  column_group_ = make_group({3, 4});
  naming_group_ = make_group({8, 9});

  // The design state, before anything is restored.
  option(1)->setChecked(true);
  option(3)->setChecked(true);
  option(5)->setChecked(true);
  text2_->setText(QStringLiteral("Text2"));
  text3_->setText(QStringLiteral("Text3"));
  // Called directly because nothing is connected yet, so selecting Option1 above did not reach
  // SaveGroup. Text2 and Text3 show their own names until Restore replaces them.
  applyModeEnabling(ImportMode::kCreateNewTable);
}

void OptionPanel::Connect() {
  for (QButtonGroup* group : {separator_group_, mode_group_, column_group_, naming_group_}) {
    // Any way a button becomes selected (a click, the keyboard, a restore) counts as a click.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool on) {
      // Only the newly selected button triggers a save; the button cleared by the same switch
      // emits with on false and is ignored, because SaveGroup writes it anyway.
      if (on) SaveGroup(button);
    });
  }
  // stateChanged delivers Qt's number, which is turned back into the stored one: a greyed box (Qt
  // 1) is saved as "2", a ticked one (Qt 2) as "1".
  connect(check2_, &QCheckBox::stateChanged, this, [this](int state) {
    Save(QLatin1String(setting_keys::kCheck2),
         QString::number(static_cast<int>(FromQt(static_cast<Qt::CheckState>(state)))),
         QStringLiteral("Check2_Click"));
  });
  // Check3 and Check4 are stored as "1" or "0" under their own keys; a failed save is reported
  // under the key text followed by "_Click".
  for (auto [box, key] :
       {std::pair{check3_, setting_keys::kCheck3}, std::pair{check4_, setting_keys::kCheck4}}) {
    const QString name = QLatin1String(key);
    connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
      Save(name, on ? QStringLiteral("1") : QStringLiteral("0"), name + QStringLiteral("_Click"));
    });
  }
  // A click moves between ticked and clear only, also from the greyed state.
  connect(check2_, &QCheckBox::clicked, this, [this] { check2_->setTristate(false); });
  // Saves on every edit, since textChanged fires for each keystroke and also when Restore sets the
  // text.
  connect(text2_, &QLineEdit::textChanged, this, [this](const QString& text) {
    Save(QLatin1String(setting_keys::kText2), text, QStringLiteral("Text2_Change"));
  });
  connect(text3_, &QLineEdit::textChanged, this, [this](const QString& text) {
    Save(QLatin1String(setting_keys::kText3), text, QStringLiteral("Text3_Change"));
  });
  connect(push_button6_, &QPushButton::clicked, this, &OptionPanel::PushButton6_Click);
  connect(push_button8_, &QPushButton::clicked, this, &OptionPanel::PushButton8_Click);
  connect(push_button11_, &QPushButton::clicked, this, &OptionPanel::PushButton11_Click);
}

// Any number other than 1 to 7, not only 8 and 9, yields the naming group.
QButtonGroup* OptionPanel::group(int first_option) const {
  switch (first_option) {
    case 1:
    case 2:
      return mode_group_;
    case 3:
    case 4:
      return column_group_;
    case 5:
    case 6:
    case 7:
      return separator_group_;
    default:
      return naming_group_;
  }
}

// Writes "True" or "False" for every button of the group, so the button just cleared is stored as
// False too. For example, selecting Option6 saves Option5 False, Option6 True and Option7 False,
// each failure reported under "Option6_Click".
void OptionPanel::SaveGroup(QAbstractButton* button) {
  QButtonGroup* owner = button->group();
  const int number = owner->id(button);
  QList<QAbstractButton*> buttons = owner->buttons();
  // Sorted by id so the writes go in ascending number order, whatever order the group lists its
  // buttons in.
  std::sort(buttons.begin(), buttons.end(), [owner](QAbstractButton* a, QAbstractButton* b) {
    return owner->id(a) < owner->id(b);
  });
  const QString handler = OptionName(number) + QStringLiteral("_Click");
  for (QAbstractButton* member : buttons) {
    Save(OptionName(owner->id(member)),
         member->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), handler);
  }
  // Only the mode group changes enabling: Option1 means create, any other number in that group
  // means append.
  if (owner == mode_group_) {
    applyModeEnabling(number == 1 ? ImportMode::kCreateNewTable
                                  : ImportMode::kAppendToExistingTable);
  }
}

// A failed save is reported through ErrorReport with "Form2." and the handler name, and is not
// retried; the control keeps its new state although the store did not take it.
void OptionPanel::Save(const QString& key, const QString& value, const QString& handler) {
  if (!settings_.saveSetting(key, value)) {
    ErrorReport(messages_, settings_.errorString(), QStringLiteral("Form2.") + handler, 100);
  }
}

void OptionPanel::SetOption(int number, bool selected) {
  QRadioButton* button = option(number);
  if (selected) {
    // setChecked(true) on a button already selected emits nothing, so SaveGroup is called directly
    // to get the same saves and enabling that a click would give.
    if (button->isChecked()) {
      SaveGroup(button);  // already selected: the click still saves and enables
    } else {
      button->setChecked(true);
    }
    return;
  }
  // Clearing one button of an exclusive group needs the group's rule lifted for a moment.
  QButtonGroup* owner = group(number);
  // With the group's signals blocked, clearing saves nothing and can leave the group with no
  // button selected. That is how readImportOptions can report kNone.
  const QSignalBlocker quiet(owner);
  owner->setExclusive(false);
  button->setChecked(false);
  owner->setExclusive(true);
}

void OptionPanel::Restore(const RestoreReporter& report) {
  namespace k = setting_keys;
  // Every stored text is read before any is applied: applying a button saves its whole
  // group, which must not overwrite a stored value that has not been read yet.
  const QStringList keys = {QLatin1String(k::kCheck2),
                            QLatin1String(k::kText2),
                            QLatin1String(k::kText3),
                            OptionName(5),
                            OptionName(6),
                            OptionName(7),
                            OptionName(1),
                            OptionName(2),
                            OptionName(3),
                            OptionName(4),
                            OptionName(8),
                            OptionName(9),
                            QLatin1String(k::kCheck3),
                            QLatin1String(k::kCheck4)};
  // getSettingOrDefault is called once per key, in the order of keys.
  QStringList stored;
  for (const QString& key : keys) stored.append(settings_.getSettingOrDefault(key));
  auto unreadable = [&](size_t step) {
    return QStringLiteral("Type mismatch: the stored value \"%1\" of \"%2\" cannot be read")
        .arg(stored[step], keys[step]);
  };

  // step indexes keys, stored and kRestoreLines together, so the three must keep the same order.
  // The 14 entries are Check2, two texts, nine buttons and two check boxes.
  size_t step = 0;
  // An unreadable value leaves Check2 as it was and is reported with marker 104, the first of
  // kRestoreLines.
  if (const std::optional<CheckState> state = ParseCheckStateText(stored[step])) {
    check2_->setCheckState(ToQt(*state));
  } else {
    report(unreadable(step), kRestoreLines[step]);
  }
  text2_->setText(stored[++step]);
  text3_->setText(stored[++step]);
  // The same order as in keys. For example, stored Option5 "False" and Option6 "True" quietly
  // clear Option5, then select Option6, which saves the whole separator group.
  for (int number : {5, 6, 7, 1, 2, 3, 4, 8, 9}) {
    ++step;
    if (const std::optional<bool> on = ParseOptionButtonText(stored[step])) {
      SetOption(number, *on);
    } else {
      report(unreadable(step), kRestoreLines[step]);
    }
  }
  for (QCheckBox* box : {check3_, check4_}) {
    ++step;
    if (const std::optional<CheckState> state = ParseCheckStateText(stored[step])) {
      // Check3 and Check4 take only ticked or clear, so a stored 2 (greyed) restores as ticked.
      box->setChecked(*state != CheckState::kUnchecked);
    } else {
      report(unreadable(step), kRestoreLines[step]);
    }
  }
}

// Frame2 is always enabled. Option3, Option4 and Text2 follow create mode, while Frame4, Label2,
// List1 and Check2 follow append mode. Check4 and Option8 and Option9 are not touched here.
void OptionPanel::applyModeEnabling(ImportMode mode) {
  const bool create = mode == ImportMode::kCreateNewTable;
  option(3)->setEnabled(create);
  option(4)->setEnabled(create);
  text2_->setEnabled(create);
  frame(4)->setEnabled(!create);
  label2_->setEnabled(!create);
  list1_->setEnabled(!create);
  check2_->setEnabled(!create);
  frame(2)->setEnabled(true);
}

ImportOptions OptionPanel::readImportOptions() {
  ImportOptions options;
  auto on = [this](int number) { return option(number)->isChecked(); };
  // A fresh record is filled from the controls, so nothing is carried over from an earlier read; a
  // group with no button selected gives kNone.
  options.mode = on(1)   ? ImportMode::kCreateNewTable
                 : on(2) ? ImportMode::kAppendToExistingTable
                         : ImportMode::kNone;
  // The naming group tests Option9 before Option8, while the other groups test their lower number
  // first.
  options.tableNaming = on(9)   ? TableNaming::kFileName
                        : on(8) ? TableNaming::kPrefix
                                : TableNaming::kNone;
  options.columnNames = on(3)   ? ColumnNames::kFromFirstLine
                        : on(4) ? ColumnNames::kUserSpecified
                                : ColumnNames::kNone;
  options.separatorChoice = on(5)   ? SeparatorChoice::kCommaSpace
                            : on(6) ? SeparatorChoice::kComma
                            : on(7) ? SeparatorChoice::kOther
                                    : SeparatorChoice::kNone;
  options.otherSeparatorText = text3_->text();
  options.tablePrefix = text2_->text();
  // The greyed state is kept here, while Check3 and Check4 are read as plain ticked or clear.
  options.ignoreFirstLine = FromQt(check2_->checkState());
  options.quotedFields = check3_->isChecked();
  options.detectTypes = check4_->isChecked();
  // The selected entry, not merely the current one: a list whose selection was cleared has
  // no target.
  if (const QList<QListWidgetItem*> selected = list1_->selectedItems(); !selected.isEmpty()) {
    options.appendTargetIndex = list1_->row(selected.first());
    options.appendTargetName = selected.first()->text();
  }
  // Resolved last, from the two fields just read, so separator always agrees with separatorChoice
  // and otherSeparatorText.
  options.separator = ResolveSeparator(options.separatorChoice, options.otherSeparatorText);
  return options;
}

void OptionPanel::AddHoverSurfaces(PointerSetting* pointer) {
  // Frames and option buttons are reached through the arrays; the other controls are named one by
  // one, so a new control needs adding here.
  for (QGroupBox* frame : frames_) pointer->AddHoverSurface(frame, false);
  pointer->AddHoverSurface(label1_, false);
  pointer->AddHoverSurface(list1_, false);
  pointer->AddHoverSurface(text3_, false);
  for (QPushButton* button : {push_button6_, push_button8_, push_button11_}) {
    pointer->AddHoverSurface(button, true);
  }
  for (QRadioButton* button : options_) pointer->AddQuietSurface(button);
  pointer->AddQuietSurface(label2_);
  pointer->AddQuietSurface(check2_);
  pointer->AddQuietSurface(check3_);
  pointer->AddQuietSurface(check4_);
  pointer->AddQuietSurface(text2_);
}

void OptionPanel::ShowHelp(const QString& text, const QString& handler) {
  // Only std::exception from the message host is caught and reported under "Form2." and the
  // handler name; other exceptions propagate to the caller.
  try {
    messages_.ShowMessage(text, ApplicationTitle(), MessageIcon::kNone);
  } catch (const std::exception& error) {
    ErrorReport(messages_, QString::fromUtf8(error.what()), QStringLiteral("Form2.") + handler,
                100);
  }
}

// PushButton6 shows the separator text, PushButton8 the append text and PushButton11 the table
// name text, each reporting errors under its own handler name.
void OptionPanel::PushButton6_Click() {
  ShowHelp(SeparatorHelpText(), QStringLiteral("PushButton6_Click"));
}

void OptionPanel::PushButton8_Click() {
  ShowHelp(AppendHelpText(), QStringLiteral("PushButton8_Click"));
}

void OptionPanel::PushButton11_Click() {
  ShowHelp(TableNameHelpText(), QStringLiteral("PushButton11_Click"));
}

}  // namespace tq
