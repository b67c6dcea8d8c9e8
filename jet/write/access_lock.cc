// Copyright 2026 Harrowfen. All rights reserved.

#include "write/access_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

namespace jet::write {

namespace {

// Only the characters of s are lowered, so suffix must be given in lower case: "DB.ACCDB" matches
// ".accdb".
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// Another open file description holds a byte-range lock somewhere on the file.
bool HasByteRangeLock(const std::string& path) {
  // A file that cannot be opened, for instance one already gone, counts as not locked.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end of every possible offset
  // Asking whether a write lock over the whole file could be placed makes any existing lock held
  // through another open file description conflict; the kernel then reports it, and l_type is no
  // longer F_UNLCK.
  bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

// Some other process of this machine has the file open (as fuser would tell).
bool OpenElsewhere(const std::string& path) {
  char resolved[PATH_MAX];
  // The /proc fd links hold resolved absolute paths, so the target is resolved the same way before
  // comparing; a path that cannot be resolved counts as not open.
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  const std::string target = resolved;
  const std::string self = std::to_string(::getpid());
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (!found) {
    struct dirent* e = ::readdir(proc);
    if (e == nullptr) break;
    // Only entries starting with a digit are taken as processes, and this process's own
    // descriptors are skipped.
    if (e->d_name[0] < '0' || e->d_name[0] > '9' || self == e->d_name) continue;
    std::string fd_dir = std::string("/proc/") + e->d_name + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    if (fds == nullptr) continue;  // not ours to look at
    while (struct dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      char link[PATH_MAX];
      std::string entry = fd_dir + "/" + f->d_name;
      // readlink adds no terminating NUL, so the match compares the returned length first and then
      // the bytes.
      ssize_t n = ::readlink(entry.c_str(), link, sizeof link - 1);
      if (n > 0 && static_cast<size_t>(n) == target.size() &&
          std::memcmp(link, target.data(), target.size()) == 0) {
        found = true;
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return found;
}

}  // namespace

std::string AccessLockFilePath(const std::string& path) {
  // The extension is cut only when the last dot lies after the last slash: "Shop.ACCDB" gives
  // "Shop.laccdb", "x.mdb" gives "x.ldb", and "data.v2/db" gives "data.v2/db.ldb".
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? path.substr(0, dot)
                         : path;
  return base + (EndsWithNoCase(path, ".accdb") ? ".laccdb" : ".ldb");
}

Status CheckAccessLockFile(Env* env, const std::string& database_path) {
  const std::string lock = AccessLockFilePath(database_path);
  if (!env->FileExists(lock)) return Status::OK();
  if (env != Env::Default()) return Status::OK();  // no other process can see such a file
  // Either sign of use is enough; the byte-range test runs first, and the /proc scan runs only
  // when it finds nothing.
  if (HasByteRangeLock(lock) || OpenElsewhere(lock)) {
    return Status::Locked("The database " + database_path +
                              " is open in Microsoft Access or another program (its lock file " +
                              lock + " is in use). Close it there and try again.",
                          3045);
  }
  return Status::OK();
}

}  // namespace jet::write
