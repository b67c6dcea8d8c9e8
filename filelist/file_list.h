// Copyright 2026 Harrowfen. All rights reserved.
//
// FileList: the ordered list of text-file paths one import run processes, in the order
// shown. It is the item model behind the list control of the import window, so every view
// shows it as it changes. Entries are plain texts; duplicates are allowed. Positions in this
// interface count from 0.
//
// Lookups by text are answered from a count of each text, so ListContains stays fast for
// lists of hundreds of thousands of paths.

#ifndef TABLOQUILL_FILELIST_FILE_LIST_H_
#define TABLOQUILL_FILELIST_FILE_LIST_H_

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tq {

class FileList : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit FileList(QObject* parent = nullptr);

  int Count() const { return static_cast<int>(entries_.size()); }
  bool IsEmpty() const { return entries_.isEmpty(); }
  // The text at `index`; `index` must be in range.
  const QString& At(int index) const { return entries_[index]; }
  const QStringList& Paths() const { return entries_; }

  // Adds at the end, without any check.
  void Append(const QString& path);
  // Adds many at the end, in order, as one change of the model.
  void AppendAll(const QStringList& paths);
  // Inserts before `index` (0 to Count()). Returns false when out of range.
  bool Insert(int index, const QString& path);
  // Removes the entry at `index`. Returns false when out of range.
  bool RemoveAt(int index);
  // Removes every entry.
  void Clear();
  // Replaces the text at `index`. Returns false when out of range.
  bool SetText(int index, const QString& text);
  // Trades the texts at `a` and `b`. Returns false when either is out of range.
  bool Swap(int a, int b);

  // True when some entry equals `text` exactly (case-sensitive, whole text).
  bool ListContains(const QString& text) const { return counts_.contains(text); }

  // QAbstractItemModel
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  static constexpr char kColumnTitle[] = "Text Files";

 private:
  void AddCount(const QString& text);
  void DropCount(const QString& text);

  QStringList entries_;
  QHash<QString, int> counts_;
};

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_FILE_LIST_H_
