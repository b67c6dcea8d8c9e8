// Copyright 2026 Harrowfen. All rights reserved.
//
// A folder tree in a temporary location, built by the tests that scan folders.

#ifndef TABLOQUILL_TESTS_FILELIST_TEMP_TREE_H_
#define TABLOQUILL_TESTS_FILELIST_TEMP_TREE_H_

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tq::testing {

class TempTree {
 public:
  TempTree();
  bool ok() const { return dir_.isValid(); }
  // The root, without a trailing separator.
  QString root() const { return dir_.path(); }
  // root + "/" + relative.
  QString Path(const QString& relative) const;
  // Creates the file (and the folders above it) with a line of text.
  QString File(const QString& relative);
  QString Folder(const QString& relative);
  // A symbolic link at `relative` pointing to `target` (absolute).
  bool Link(const QString& relative, const QString& target);
  // The given paths made absolute under root.
  QStringList Paths(const QStringList& relatives) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace tq::testing

#endif  // TABLOQUILL_TESTS_FILELIST_TEMP_TREE_H_
