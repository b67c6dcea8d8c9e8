// Copyright 2026 Harrowfen. All rights reserved.
//
// FileListView: the list control of the import window (ListView1). One column "Text Files"
// over the FileList; Delete and double-click remove the selected entry; files and folders
// dropped from the file manager are appended; entries are reordered by dragging one over the
// others. The window hosts it, connects its buttons to commands(), and hands in its services
// with SetHosts.

#ifndef TABLOQUILL_FILELIST_FILE_LIST_VIEW_H_
#define TABLOQUILL_FILELIST_FILE_LIST_VIEW_H_

#include <QTreeView>

#include "filelist/drag_reorder.h"
#include "filelist/file_list.h"
#include "filelist/list_commands.h"

namespace tq {

class FileListView : public QTreeView, public ListSelection {
  Q_OBJECT

 public:
  static constexpr int kColumnWidthTwips = 6500;
  static constexpr int kListWidthTwips = 6840;
  static constexpr char kToolTip[] =
      "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
      "of window to reveal full names.";

  explicit FileListView(QWidget* parent = nullptr);

  FileList* list() const { return list_; }
  FileListCommands* commands() { return &commands_; }
  const DragReorder& reorder() const { return reorder_; }

  // The window's pointer (busy flag), its message boxes (error reports of the commands and
  // of dropped-folder scans) and its yielder (dropped-folder scans). Any may be null.
  void SetHosts(PointerHost* pointer, MessageHost* messages, YieldHost* yielder);

  // The icon file shown as the list's pointer while an entry is dragged; by default
  // "drag.ico" in the program folder.
  void SetDragIconPath(const QString& path) { drag_icon_path_ = path; }

  // twips (1/1440 inch) at `dpi` dots per inch, rounded.
  static int TwipsToPixels(int twips, int dpi);

  // ListSelection
  int SelectedRow() const override;
  void SelectRow(int row) override;
  void ScrollToRow(int row) override;
  void FocusList() override;

  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ShowDragPointer();

  FileList* list_;
  FileListCommands commands_;
  DragReorder reorder_;
  PointerHost* pointer_ = nullptr;
  MessageHost* messages_ = nullptr;
  YieldHost* yielder_ = nullptr;
  QString drag_icon_path_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_FILE_LIST_VIEW_H_
