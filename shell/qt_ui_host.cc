// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/qt_ui_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>
#include <cmath>

namespace tq {

QString DisplayText(const QString& text) {
  QString shown = text;
  // CR LF is replaced first so that it becomes a single break; if lone CRs were replaced first,
  // "a\r\nb" would become "a\n\nb", which shows an empty line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in name/pattern pairs. The trailing empty part left by the closing "|" has no
  // partner, so it is dropped: "Text|*.txt;*.csv|" splits into three parts and gives the single
  // filter "Text (*.txt *.csv)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters;
}

void QtMessageHost::ShowMessage(const QString& text, const QString& title, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  DisplayText(text), QMessageBox::Ok, QApplication::activeWindow());
  // The text is shown as plain text, so markup in the program's composed text is drawn literally
  // and not interpreted as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtMessageHost::AskYesNo(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title, DisplayText(text), QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

QString QtInputHost::InputBox(const QString& prompt, const QString& title,
                              const QString& default_answer) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(QApplication::activeWindow(), title, DisplayText(prompt),
                            QLineEdit::Normal, default_answer, &ok);
  // A cancelled dialog and an empty answer both come back as an empty text.
  return ok ? answer : QString();
}

QStringList QtFileDialogHost::ShowOpen(const FileOpenRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), request.title, request.start_folder);
  dialog.setNameFilters(QtNameFilters(request.filter));
  dialog.setFileMode(request.multi_select ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Closing or cancelling the dialog gives an empty list, which callers read as a cancel.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString QtFileDialogHost::BrowseForFolder(const QString& prompt, const QString& start_folder) {
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(), prompt, start_folder);
}

QtYieldHost::QtYieldHost(int interval_ms) : interval_ms_(interval_ms) { since_last_.start(); }

void QtYieldHost::Yield() {
  // The timer starts in the constructor, so calls that come sooner than interval_ms_ after
  // construction or after the last pass return at once.
  if (since_last_.elapsed() < interval_ms_) return;
  QCoreApplication::processEvents();
  since_last_.restart();
}

// dialog_ is a QPointer, so it is null if the owner has already destroyed the dialog, and deleting
// null does nothing.
QtProgressHost::~QtProgressHost() { delete dialog_.data(); }

void QtProgressHost::Begin(int file_count) {
  // The dialog is created on the first Begin and reused by later runs. Auto close and auto reset
  // are off so that reaching the maximum neither hides nor resets it; only End hides it.
  if (dialog_ == nullptr) {
    dialog_ = new QProgressDialog(owner_);
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
  }
  dialog_->reset();
  // Each file gets kStepsPerFile steps, so three files give a range of 0 to 3000.
  dialog_->setRange(0, file_count * kStepsPerFile);
  dialog_->setValue(0);
  dialog_->setLabelText(QString());
  dialog_->show();
}

void QtProgressHost::Update(int file_index, int file_count, long long rows_done,
                            double file_share) {
  if (dialog_ == nullptr) return;
  dialog_->setLabelText(QStringLiteral("File %1 of %2, %3 rows stored")
                            .arg(file_index)
                            .arg(file_count)
                            .arg(rows_done));
  // The files before this one are done; this one counts by its share.
  const double share = std::clamp(file_share, 0.0, 1.0);
  // For file 2 of 3 at share 0.25, the value is 1 * 1000 + 250 = 1250. The result is capped at the
  // maximum in case file_index is larger than the file_count given to Begin.
  const int steps = qMax(0, file_index - 1) * kStepsPerFile +
                    static_cast<int>(std::lround(share * kStepsPerFile));
  dialog_->setValue(std::min(steps, dialog_->maximum()));
}

bool QtProgressHost::CancelRequested() const {
  // Before the first Begin there is no dialog, so this reports false.
  return dialog_ != nullptr && dialog_->wasCanceled();
}

void QtProgressHost::End() {
  if (dialog_ != nullptr) dialog_->hide();
}

}  // namespace tq
