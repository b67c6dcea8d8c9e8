// Copyright 2026 Harrowfen. All rights reserved.

#include "import/batch_hosts.h"

namespace tq {

// Moves `selected` down one along with the entries, so it still points at the same name. A value
// of -1 (no selection) stays -1.
void TableListInMemory::addAtTop(const QString& name) {
  items.prepend(name);
  if (selected >= 0) ++selected;
}

// The first match in list order wins. When nothing matches, `selected` keeps its earlier value.
bool TableListInMemory::Select(const QString& name) {
  for (int i = 0; i < items.size(); ++i) {
    if (items[i].compare(name, Qt::CaseInsensitive) == 0) {
      selected = i;
      return true;
    }
  }
  return false;
}

// Works on a copy, so `options` keeps only the separator choice and text; the separator itself is
// worked out again on every read.
ImportOptions FixedImportOptions::readImportOptions() {
  ImportOptions o = options;
  o.separator = ResolveSeparator(o.separatorChoice, o.otherSeparatorText);
  return o;
}

// Replaces "\r\n" before the single characters, so a Windows line break becomes one space, not
// two. The title and the icon are not printed.
void ConsoleMessageHost::ShowMessage(const QString& text, const QString&, MessageIcon) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(u'\r', u' ');
  line.replace(u'\n', u' ');
  std::fprintf(out_, "%s\n", line.toUtf8().constData());
  std::fflush(out_);
}

// Prints the question like any message, then answers No.
bool ConsoleMessageHost::AskYesNo(const QString& text, const QString& title) {
  ShowMessage(text, title, MessageIcon::kNone);
  return false;
}

}  // namespace tq
