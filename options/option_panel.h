// Copyright 2026 Harrowfen. All rights reserved.
//
// The option panel of the import window: the frames, option buttons, texts, table list and
// check box that hold the import choices. It restores them from the settings store at the
// window's load, saves every change at once, enables the controls of the chosen mode, and is
// where the import run reads its options from.

#ifndef TABLOQUILL_OPTIONS_OPTION_PANEL_H_
#define TABLOQUILL_OPTIONS_OPTION_PANEL_H_

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <functional>

#include "options/import_options_reader.h"
#include "shell/ui_host.h"

namespace tq {

class PointerSetting;
class SettingsStore;

class OptionPanel : public QObject, public ImportOptionsReader {
  Q_OBJECT

 public:
  // Builds the controls on `window` in their design state. The store and the host must
  // outlive the panel.
  OptionPanel(QWidget* window, SettingsStore& settings, MessageHost& messages);

  // A failed restore step: its error description and the step's line marker.
  using RestoreReporter = std::function<void(const QString& description, int line)>;

  // Restores every control from the store, one step at a time in this order: Check2, Text2,
  // Text3, the separator, mode, column and naming groups button by button, then Check3 and
  // Check4. A value that does not convert is reported with its marker and leaves that
  // control as it was.
  void Restore(const RestoreReporter& report);

  // Line markers of the restore steps, in order (Check2 first, Check4 last).
  static constexpr std::array<int, 14> kRestoreLines = {104, 106, 108, 110, 112, 114, 116,
                                                        118, 120, 122, 124, 126, 128, 130};

  // Enables the controls of `mode` and disables those of the other mode.
  void applyModeEnabling(ImportMode mode);

  ImportOptions readImportOptions() override;

  // Registers the panel's surfaces with the window's pointer: frames, Label1, List1 and Text3
  // show the arrow, the "?" buttons the hand, the rest have no hover handling.
  void AddHoverSurfaces(PointerSetting* pointer);

  QRadioButton* option(int number) const { return options_.at(number - 1); }
  QGroupBox* frame(int number) const { return frames_.at(number - 1); }
  QLabel* label1() const { return label1_; }
  QLabel* label2() const { return label2_; }
  QLineEdit* text2() const { return text2_; }
  QLineEdit* text3() const { return text3_; }
  QListWidget* list1() const { return list1_; }
  QCheckBox* check2() const { return check2_; }
  // "Fields may be enclosed in double quotes" (in Frame1) and "Detect column types" (in
  // Frame3): the two options beyond the original panel, both clear on a first run.
  QCheckBox* check3() const { return check3_; }
  QCheckBox* check4() const { return check4_; }
  QPushButton* pushButton6() const { return push_button6_; }
  // The height Check4 adds to Frame3, and so to Frame2 and the window below the options.
  static constexpr int kCheck4RowTwips = 350;
  QPushButton* pushButton8() const { return push_button8_; }
  QPushButton* pushButton11() const { return push_button11_; }
  QButtonGroup* group(int first_option) const;

  // Help button handlers.
  void PushButton6_Click();
  void PushButton8_Click();
  void PushButton11_Click();

 private:
  void BuildControls(QWidget* window);
  void Connect();
  // Saves every button of the group holding `button`, in the order of their numbers.
  void SaveGroup(QAbstractButton* button);
  void Save(const QString& key, const QString& value, const QString& handler);
  // Sets a stored option button: selecting acts as a click, clearing only clears it.
  void SetOption(int number, bool selected);
  void ShowHelp(const QString& text, const QString& handler);

  SettingsStore& settings_;
  MessageHost& messages_;
  std::array<QGroupBox*, 5> frames_{};
  std::array<QRadioButton*, 9> options_{};
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QLineEdit* text3_ = nullptr;
  QListWidget* list1_ = nullptr;
  QCheckBox* check2_ = nullptr;
  QCheckBox* check3_ = nullptr;
  QCheckBox* check4_ = nullptr;
  QPushButton* push_button6_ = nullptr;
  QPushButton* push_button8_ = nullptr;
  QPushButton* push_button11_ = nullptr;
  QButtonGroup* separator_group_ = nullptr;  // Option5 to Option7
  QButtonGroup* mode_group_ = nullptr;       // Option1, Option2
  QButtonGroup* column_group_ = nullptr;     // Option3, Option4
  QButtonGroup* naming_group_ = nullptr;     // Option8, Option9
};

}  // namespace tq

#endif  // TABLOQUILL_OPTIONS_OPTION_PANEL_H_
