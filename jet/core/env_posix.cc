// Copyright 2026 Harrowfen. All rights reserved.
//
// The POSIX Env: pread/pwrite on one descriptor per file, flock for locking.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "jet/env.h"

namespace jet {

namespace {

Status ErrnoStatus(const std::string& what, const std::string& path, int err) {
  if (err == ENOENT) return Status::NotFound("The file " + path + " does not exist.");
  if (err == EACCES || err == EPERM) {
    return Status::IOError("Access to " + path + " was refused by the system (" + what + ").",
                           3051);
  }
  return Status::IOError("Could not " + what + " " + path + ": " + std::strerror(err) + ".");
}

// The writers' lock is one byte far past any data Access writes (files stop at 2 GB),
// taken as an open-file-description lock so each open File holds its own.
constexpr off_t kWriteLockOffset = 0x7FFFFF00;
// Address space reserved for a file's writable view: more than the largest database.
constexpr size_t kViewBytes = size_t{1} << 32;

class PosixFile : public File {
 public:
  PosixFile(std::string path, int fd, bool writable)
      : path_(std::move(path)), fd_(fd), writable_(writable) {}
  ~PosixFile() override {
    if (view_ != nullptr) ::munmap(view_, kViewBytes);
    ::close(fd_);
  }

  Status Read(uint64_t offset, size_t n, char* scratch, size_t* read) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, scratch + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        *read = done;
        return ErrnoStatus("read", path_, errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    *read = done;
    return Status::OK();
  }

  Status Write(uint64_t offset, std::string_view data) override {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t r =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return ErrnoStatus("write to", path_, errno);
      }
      done += static_cast<size_t>(r);
    }
    return Status::OK();
  }

  Status Sync() override {
    if (::fdatasync(fd_) != 0) return ErrnoStatus("flush", path_, errno);
    return Status::OK();
  }

  Status Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return ErrnoStatus("inspect", path_, errno);
    *size = static_cast<uint64_t>(st.st_size);
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      return ErrnoStatus("resize", path_, errno);
    }
    return Status::OK();
  }

  Status Lock(bool exclusive) override {
    if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        return Status::Locked("The database " + path_ + " is in use by another program.");
      }
      return ErrnoStatus("lock", path_, errno);
    }
    return Status::OK();
  }

  Status Unlock() override {
    if (::flock(fd_, LOCK_UN) != 0) return ErrnoStatus("unlock", path_, errno);
    return Status::OK();
  }

  Status LockWrites(int wait_ms) override {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kWriteLockOffset;
    fl.l_len = 1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    auto pause = std::chrono::microseconds(20);
    for (;;) {
      if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return Status::OK();
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
        return ErrnoStatus("lock", path_, errno);
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return Status::Locked("The database " + path_ +
                              " is being changed by another program; try again later.");
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(200));
    }
  }

  Status UnlockWrites() override {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kWriteLockOffset;
    fl.l_len = 1;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return ErrnoStatus("unlock", path_, errno);
    return Status::OK();
  }

  char* WritableView() override {
    if (!writable_ || sizeof(void*) < 8) return nullptr;
    if (view_ == nullptr && !view_failed_) {
      void* p = ::mmap(nullptr, kViewBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
      if (p == MAP_FAILED) {
        view_failed_ = true;
      } else {
        view_ = static_cast<char*>(p);
      }
    }
    return view_;
  }

 private:
  std::string path_;
  int fd_;
  bool writable_;
  char* view_ = nullptr;
  bool view_failed_ = false;
};

class PosixEnv : public Env {
 public:
  Status OpenFile(const std::string& path, const FileOptions& options,
                  std::unique_ptr<File>* result) override {
    int flags = O_CLOEXEC | (options.writable ? O_RDWR : O_RDONLY);
    if (options.create && options.writable) flags |= O_CREAT;
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return ErrnoStatus("open", path, errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Status::InvalidArgument(path + " is a folder, not a database file.");
    }
    *result = std::make_unique<PosixFile>(path, fd, options.writable);
    return Status::OK();
  }

  bool FileExists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

  Status DeleteFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return ErrnoStatus("delete", path, errno);
    return Status::OK();
  }
};

}  // namespace

Env* Env::Default() {
  static PosixEnv* env = new PosixEnv;
  return env;
}

}  // namespace jet
