// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/add_folder.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shell/error_report.h"
#include "filelist/cp1252.h"
#include "filelist/file_list.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tq::add_folder {

namespace fs = std::filesystem;

namespace {

// Paths reach std::filesystem as the bytes QFile uses for the local file-name encoding; NameOf
// does the reverse for entry names.
fs::path FsPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString NameOf(const fs::directory_entry& entry) {
  return QFile::decodeName(QByteArray::fromStdString(entry.path().filename().native()));
}

void Tick(const ScanHost& host) {
  if (host.clock != nullptr) host.clock->Tick();
}

void ReportScanError(const ScanHost& host, const QString& folder, const std::error_code& ec,
                     int line) {
  if (host.messages == nullptr) return;
  ErrorReportAt(*host.messages,
                QStringLiteral("The folder \"%1\" could not be listed: %2.")
                    .arg(folder, QString::fromLocal8Bit(ec.message().c_str())),
                QString::fromLatin1(kScanPlace), line);
}

// Failures that mean the folder is simply not there for us: it is dropped without a word.
bool IsUnreadable(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
         ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// Names sort without regard to case, and names equal apart from case are ordered by code unit:
// {"a", "B", "A"} sorts to {"A", "a", "B"}.
void SortNames(QStringList& names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}

bool EqualFolded(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

// Lists the sub-folders of `folder` onto `level`, sorted. Returns false when the folder
// cannot be listed at all and must leave the work list.
bool ListSubFolders(const QString& folder, QStringList& level, const ScanHost& host) {
  // A path that is not a folder, or is too long, stays in the work list with no sub-folders added.
  // Only a listing that fails as unreadable removes it.
  if (!IsFolder(folder)) return true;
  if (folder.size() >= kMaxPathChars) return true;
  Tick(host);
  std::error_code ec;
  fs::directory_iterator it(FsPath(folder), fs::directory_options::none, ec);
  if (ec) {
    if (IsUnreadable(ec)) return false;
    ReportScanError(host, folder, ec, 118);
    return true;
  }
  QStringList names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    Tick(host);
    std::error_code entry_ec;
    // Links to folders are never followed, so a link loop cannot trap the scan.
    if (it->is_symlink(entry_ec) || !it->is_directory(entry_ec)) continue;
    const QString name = NameOf(*it);
    // Sub-folders with long names, with names HasBadNameCharacters rejects, or with a literal "?"
    // are skipped, so nothing below them is scanned.
    if (name.size() >= kMaxPathChars || HasBadNameCharacters(name) || name.contains(u'?')) {
      continue;
    }
    if (name == u"." || name == u"..") continue;
    names.append(name);
  }
  if (ec) ReportScanError(host, folder, ec, 118);
  SortNames(names);
  // folder already ends with the separator, so each added entry keeps the work-list form: "/data/"
  // and "logs" give "/data/logs/".
  for (const QString& name : names) level.append(folder + name + kSeparator);
  return true;
}

}  // namespace

bool IsFolder(const QString& path) {
  if (path.isEmpty()) return false;
  std::error_code ec;
  return fs::is_directory(FsPath(path), ec);
}

bool CanOpenFile(const QString& path) {
  if (path.isEmpty()) return false;
#ifdef Q_OS_UNIX
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking, so a named pipe cannot hold the scan.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  // The type is checked with fstat on the descriptor actually opened. A named pipe opens at once
  // under O_NONBLOCK and is then refused because it is not a regular file.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
#else
  std::error_code ec;
  if (!fs::is_regular_file(FsPath(path), ec)) return false;
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
#endif
}

QString CollapseSeparators(const QString& path, QChar separator, bool keep_leading_pair) {
  QString result;
  result.reserve(path.size() + 1);
  qsizetype start = 0;
  // Every leading separator is consumed and exactly two are written: "////srv" becomes "//srv".
  if (keep_leading_pair && !path.isEmpty() && path[0] == separator) {
    start = 1;
    while (start < path.size() && path[start] == separator) ++start;
    result.append(separator).append(separator);
  }
  for (qsizetype i = start; i < path.size(); ++i) {
    result.append(path[i]);
    // Only the next character is skipped, so runs collapse pairwise: "a//b///c" becomes "a/b//c".
    if (path[i] == separator && i + 1 < path.size() && path[i + 1] == separator) ++i;
  }
  return result;
}

QString CollapseBackslashes(const QString& path) {
#ifdef Q_OS_WIN
  return CollapseSeparators(path, kSeparator, true);
#else
  return CollapseSeparators(path, kSeparator, false);
#endif
}

bool HasBadNameCharacters(const QString& name) {
  for (QChar c : name) {
    const int code = cp1252::Encode(c);
    // Controls below 32 are rejected, and so is the range 127 to 159, which also covers characters
    // such as the euro sign that encode there. So is 63, for "?" or for anything the code page
    // cannot represent.
    if (code < 32 || (code >= 127 && code <= 159) || code == 63) return true;
  }
  return false;
}

bool WildcardMatch(const QString& pattern, const QString& name) {
  // "*.*" also matches names without a dot, which the general loop below would not.
  if (pattern == u"*.*") return true;
  qsizetype p = 0, n = 0;
  qsizetype star = -1, resume = 0;
  while (n < name.size()) {
    // The star and the name position are recorded, so a later mismatch retries with the star
    // absorbing one more character. "*.txt" against "a.txt.txt" fails after matching at 1, then
    // retries until it matches at 5.
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || EqualFolded(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool IsHiddenName(const QString& name) { return name.startsWith(u'.'); }

QStringList ListFilesInFolder(const QString& folder, const QString& pattern, YieldClock* clock) {
  QString base = folder;
  if (!base.endsWith(kSeparator)) base.append(kSeparator);
  QStringList names;
  std::error_code ec;
  fs::directory_iterator it(FsPath(base), fs::directory_options::none, ec);
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (clock != nullptr) clock->Tick();
    std::error_code entry_ec;
    if (it->is_directory(entry_ec)) continue;
    const QString name = NameOf(*it);
    if (!WildcardMatch(pattern, name)) continue;
    if (CanOpenFile(base + name)) names.append(name);
  }
  SortNames(names);
  return names;
}

void GetSubDirectories2016(QStringList& folders, bool recurse, const ScanHost& host) {
  QStringList level;
  for (qsizetype i = 0; i < folders.size();) {
    const QString folder = folders[i];
    if (!ListSubFolders(folder, level, host)) {
      // The entry is found again by value, so with duplicates the first copy goes. When it sat at
      // or before i, the next entry has moved into i, so i does not advance.
      const qsizetype at = folders.indexOf(folder);
      if (at >= 0) {
        folders.removeAt(at);
        if (at <= i) continue;  // the folder that followed is now at i
      }
    }
    ++i;
  }
  // The recursion lists the next level onto level itself. When it returns, level holds every
  // deeper folder, level by level, before all of it is appended to folders.
  if (recurse && !level.isEmpty()) GetSubDirectories2016(level, true, host);
  for (const QString& sub : level) {
    if (!IsFolder(sub)) continue;
    Tick(host);
    folders.append(sub);
  }
}

int AppendFolderFiles(const QStringList& work, const QString& pattern, FileList* list,
                      const ScanHost& host) {
  QStringList batch;
  int appended = 0;
  auto flush = [&] {
    appended += static_cast<int>(batch.size());
    list->AppendAll(batch);
    batch.clear();
  };
  // Before each yield the clock hands the collected batch to the list, so entries appear while the
  // scan runs.
  if (host.clock != nullptr) host.clock->SetBeforeYield(flush);
  for (QString folder : work) {
    folder.chop(1);
    const QStringList names = ListFilesInFolder(folder, pattern, host.clock);
    for (const QString& name : names) {
      if (name.startsWith(u'~')) continue;
      const QString path = folder + kSeparator + name;
      if (CanOpenFile(path) && !IsHiddenName(name)) batch.append(CollapseBackslashes(path));
      Tick(host);
    }
  }
  // The hook is cleared before returning because the lambda captures batch and appended by
  // reference, and both end with this call.
  if (host.clock != nullptr) host.clock->SetBeforeYield(nullptr);
  flush();
  return appended;
}

int ScanFolderInto(const QString& folder, const QString& pattern, FileList* list,
                   const ScanHost& host) {
  // The starting folder is seeded in separator-ending form and stays first, so its own files are
  // listed before any sub-folder's.
  QStringList work{folder + kSeparator};
  GetSubDirectories2016(work, true, host);
  return AppendFolderFiles(work, pattern, list, host);
}

}  // namespace tq::add_folder
