// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/file_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include "shell/program_folder.h"
#include "filelist/file_drop.h"
#include "filelist/yield_clock.h"

namespace tq {

// list_ takes the view as its Qt parent, so it is deleted with the view, and it is initialized
// before commands_ and reorder_, which both use it. commands_ gets this view as its ListSelection
// but no pointer or messages until SetHosts; until then it is never busy and shows no reports.
FileListView::FileListView(QWidget* parent)
    : QTreeView(parent),
      list_(new FileList(this)),
      commands_(list_, this, nullptr, nullptr),
      reorder_(list_),
      drag_icon_path_(ProgramFolder() + QStringLiteral("/drag.ico")) {
  setModel(list_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setMouseTracking(true);
  setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  setToolTip(QString::fromLatin1(kToolTip));
  // The column may be dragged wider than the list to read long paths.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // For example, 6500 twips at 96 dpi gives (624000 + 720) / 1440 = 433 pixels.
  setColumnWidth(0, TwipsToPixels(kColumnWidthTwips, logicalDpiX()));
}

void FileListView::SetHosts(PointerHost* pointer, MessageHost* messages, YieldHost* yielder) {
  pointer_ = pointer;
  messages_ = messages;
  yielder_ = yielder;
  commands_.SetPointer(pointer);
  commands_.SetMessages(messages);
}

int FileListView::TwipsToPixels(int twips, int dpi) {
  // Adding 720, half of 1440, before the integer division rounds to nearest for non-negative
  // values; the qint64 product keeps large twips or dpi from overflowing int.
  return static_cast<int>((static_cast<qint64>(twips) * dpi + 720) / 1440);
}

int FileListView::SelectedRow() const {
  // Under SingleSelection at most one row is selected; the first is taken, or -1 when none is.
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void FileListView::SelectRow(int row) {
  const QModelIndex index = list_->index(row);
  // A row outside the list gives an invalid index and is ignored; otherwise the row becomes both
  // current and the only selected row.
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::ScrollToRow(int row) {
  const QModelIndex index = list_->index(row);
  if (index.isValid()) scrollTo(index);
}

void FileListView::FocusList() { setFocus(Qt::OtherFocusReason); }

QSize FileListView::sizeHint() const {
  const QSize base = QTreeView::sizeHint();
  // Only the width is fixed, to kListWidthTwips at the view's dpi; the height stays QTreeView's.
  return QSize(TwipsToPixels(kListWidthTwips, logicalDpiX()), base.height());
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    commands_.RemoveSelected();
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Anywhere in the list, not only on an entry.
  commands_.RemoveSelected();
  event->accept();
}

void FileListView::ShowDragPointer() {
  // Without a readable icon the pointer stays as it was and the drag still works.
  const QPixmap image(drag_icon_path_);
  if (!image.isNull()) viewport()->setCursor(QCursor(image));
}

void FileListView::mousePressEvent(QMouseEvent* event) {
  // reorder_ hears the press first. The base handler then selects the row under the pointer, so
  // SelectedRow() afterwards is the pressed row. A drag is started only for a left press on an
  // entry.
  reorder_.Press();
  QTreeView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (!indexAt(event->position().toPoint()).isValid()) return;
  ShowDragPointer();
  reorder_.ItemClick(SelectedRow());
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
  // Any pointer shape other than busy is reset on every move, so a busy pointer survives.
  if (pointer_ != nullptr && pointer_->Pointer() != kPointerBusy) {
    pointer_->SetPointer(kPointerDefault);
  }
  if (!reorder_.armed()) {
    QTreeView::mouseMoveEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  const QModelIndex target = indexAt(at);
  // Off an entry the target is -1; the zone comes from the pointer's height within the viewport.
  // Selection and scrolling follow only when DragReorder reports a swap.
  const DragReorder::Step step = reorder_.MoveOver(
      target.isValid() ? target.row() : -1, DragReorder::ZoneFor(at.y(), viewport()->height()));
  if (!step.swapped) return;
  SelectRow(step.select_row);
  if (step.scroll_row >= 0) ScrollToRow(step.scroll_row);
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
  // Ends any drag before the base handler runs, and always restores the arrow pointer.
  reorder_.Release();
  viewport()->setCursor(Qt::ArrowCursor);
  QTreeView::mouseReleaseEvent(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsFileDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsFileDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    // IgnoreAction makes the drag source show that no drop is possible here.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void FileListView::dropEvent(QDropEvent* event) {
  if (!AcceptsFileDrop(event->mimeData())) {
    event->ignore();
    return;
  }
  // The paths are copied out before accepting, because the queued call runs after this event and
  // its mime data are gone. The YieldClock lives on the stack only for the scan, and yielder_ may
  // be null.
  const QStringList paths = DroppedPaths(event->mimeData());
  event->acceptProposedAction();
  // The drop returns to the file manager at once; a dropped folder is scanned afterwards.
  QMetaObject::invokeMethod(
      this,
      [this, paths] {
        YieldClock clock(yielder_);
        DropPaths(paths, list_, add_folder::ScanHost{&clock, messages_});
      },
      Qt::QueuedConnection);
}

}  // namespace tq
