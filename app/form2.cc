// Copyright 2026 Harrowfen. All rights reserved.

#include "app/form2.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <exception>

#include "app/app_icon.h"
#include "app/app_title.h"
#include "app/appearance.h"
#include "app/error_report.h"
#include "app/form_layout.h"
#include "app/program_folder.h"

namespace tq {
namespace {

constexpr char kLoad[] = "Form2.Form_Load";

struct ButtonSpec {
  int number;
  const char* caption;
  int left, top, width, height;
};

// The file-list buttons lie between the list and the separation frame; "< Back" sits beside
// the list, "Start Importing" below the options. All span the frames' width from 120.
constexpr ButtonSpec kButtons[] = {
    {5, "< Back", 7080, 120, 840, 450},
    {3, "Add Text File(s)", 120, 3150, 2535, 450},
    {4, "Add All File(s) In Folder", 2715, 3150, 3135, 450},
    {9, "Clear List", 5910, 3150, 2010, 450},
    {10, "Load Sample/Example Files", 120, 3690, 3135, 450},
    {2, "Move Up", 3315, 3690, 2265, 450},
    {7, "Move Down", 5640, 3690, 2280, 450},
    {1, "Start Importing", 120, 11520, 7800, 495},
};

}  // namespace

Form2::Form2(Form2Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("Form2"));
  BuildControls();
}

void Form2::BuildControls() {
  setFixedSize(TwipsToPixelsX(8040), TwipsToPixelsY(12135));

  list_view1_ = new QTreeWidget(this);
  list_view1_->setObjectName(QStringLiteral("ListView1"));
  PlaceTwips(list_view1_, 120, 120, 6840, 2940);
  list_view1_->setFont(ArialBold(9));
  list_view1_->setRootIsDecorated(false);
  list_view1_->setUniformRowHeights(true);
  list_view1_->setToolTip(QLatin1String(kListToolTip));
  list_view1_->setColumnCount(0);
  list_view1_->header()->setStretchLastSection(false);

  const QFont button_font = ArialBold(9);
  for (const ButtonSpec& spec : kButtons) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("PushButton%1").arg(spec.number));
    button->setText(QLatin1String(spec.caption));
    button->setFont(button_font);
    button->setAutoDefault(false);
    PlaceTwips(button, spec.left, spec.top, spec.width, spec.height);
    buttons_[spec.number] = button;
  }
  buttons_[1]->setFont(ArialBold(11.25));

  panel_ = new OptionPanel(this, *services_.settings, *services_.messages);
  buttons_[6] = panel_->pushButton6();
  buttons_[8] = panel_->pushButton8();
  buttons_[11] = panel_->pushButton11();

  ApplyDesignedWhite(this);

  pointer_ = new PointerSetting(this);
  pointer_->AddHoverSurface(this, false);
  pointer_->AddHoverSurface(list_view1_, false);
  for (int number : {1, 2, 3, 4, 5, 7, 9, 10}) pointer_->AddHoverSurface(buttons_[number], true);
  panel_->AddHoverSurfaces(pointer_);

  connect(buttons_[5], &QPushButton::clicked, this, &Form2::PushButton5_Click);
}

QPushButton* Form2::pushButton(int number) const {
  return number > 0 && number < static_cast<int>(buttons_.size()) ? buttons_[number] : nullptr;
}

void Form2::Step(int line, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, QString::fromUtf8(error.what()), QLatin1String(kLoad), line);
  }
}

void Form2::Form_Load() {
  Step(100, [this] { ApplyFaceColours(this); });
  Step(102, [this] { setWindowIcon(ApplicationIcon()); });
  panel_->Restore([this](const QString& description, int line) {
    ErrorReport(*services_.messages, description, QLatin1String(kLoad), line);
  });
  const QString hand = ProgramFolder() + QStringLiteral("/HAND-M.CUR");
  if (FileExists(hand)) {
    QString error;
    if (!pointer_->LoadImageFile(hand, &error)) {
      ErrorReport(*services_.messages, error, QLatin1String(kLoad), 130);
    }
  }
  Step(132, [this] { setWindowTitle(QLatin1String(kDisplayName)); });
  Step(136, [this] {
    list_view1_->setColumnCount(1);
    list_view1_->setHeaderLabels({QStringLiteral("Text Files")});
  });
  Step(138, [this] { list_view1_->setColumnWidth(0, TwipsToPixelsX(6500)); });
}

void Form2::PushButton5_Click() {
  const QString where = QStringLiteral("Form2.PushButton5_Click");
  try {
    if (services_.show_database_window) services_.show_database_window();
  } catch (const std::exception& error) {
    ErrorReport(*services_.messages, QString::fromUtf8(error.what()), where, 100);
  }
  hide();
}

void Form2::closeEvent(QCloseEvent* event) {
  event->accept();
  if (services_.end_program) services_.end_program();
}

}  // namespace tq
