// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/file_list.h"

namespace tq {

FileList::FileList(QObject* parent) : QAbstractListModel(parent) {}

// counts_ holds how many entries carry each text; operator[] starts a new text at zero.
void FileList::AddCount(const QString& text) { ++counts_[text]; }

void FileList::DropCount(const QString& text) {
  auto it = counts_.find(text);
  if (it == counts_.end()) return;
  // A text whose count reaches zero is erased, so counts_ only holds texts present in the list. A
  // text that was never counted is ignored.
  if (--it.value() == 0) counts_.erase(it);
}

void FileList::Append(const QString& path) {
  const int row = Count();
  beginInsertRows(QModelIndex(), row, row);
  entries_.append(path);
  AddCount(path);
  endInsertRows();
}

void FileList::AppendAll(const QStringList& paths) {
  // Without this guard, an empty list would give beginInsertRows a last row below the first.
  if (paths.isEmpty()) return;
  const int first = Count();
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(paths.size()) - 1);
  entries_.append(paths);
  for (const QString& path : paths) AddCount(path);
  endInsertRows();
}

bool FileList::Insert(int index, const QString& path) {
  if (index < 0 || index > Count()) return false;
  beginInsertRows(QModelIndex(), index, index);
  entries_.insert(index, path);
  AddCount(path);
  endInsertRows();
  return true;
}

bool FileList::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return false;
  beginRemoveRows(QModelIndex(), index, index);
  DropCount(entries_[index]);
  entries_.removeAt(index);
  endRemoveRows();
  return true;
}

// A reset rather than a row removal, so views and persistent indexes drop everything at once. An
// already empty list emits nothing.
void FileList::Clear() {
  if (entries_.isEmpty()) return;
  beginResetModel();
  entries_.clear();
  counts_.clear();
  endResetModel();
}

bool FileList::SetText(int index, const QString& text) {
  if (index < 0 || index >= Count()) return false;
  // The count moves from the old text to the new one before views hear of the change.
  DropCount(entries_[index]);
  entries_[index] = text;
  AddCount(text);
  const QModelIndex changed = this->index(index);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
  return true;
}

bool FileList::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count()) return false;
  if (a == b) return true;
  // Only the texts trade places, and each row reports a data change. Persistent indexes therefore
  // stay on their rows and counts_ is untouched, which is why DragReorder re-points its index
  // after a swap.
  entries_.swapItemsAt(a, b);
  emit dataChanged(index(a), index(a), {Qt::DisplayRole});
  emit dataChanged(index(b), index(b), {Qt::DisplayRole});
  return true;
}

int FileList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant FileList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || index.column() != 0) return QVariant();
  if (role == Qt::DisplayRole) return entries_[index.row()];
  return QVariant();
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) {
    return QString::fromLatin1(kColumnTitle);
  }
  return QAbstractListModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileList::flags(const QModelIndex& index) const {
  // The invalid index, the space outside any entry, accepts drops; entries themselves are not drop
  // targets.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace tq
