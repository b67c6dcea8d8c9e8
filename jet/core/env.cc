// Copyright 2026 Harrowfen. All rights reserved.
//
// Env helpers and the in-memory Env.

#include "jet/env.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace jet {

File::~File() = default;
Env::~Env() = default;

// The base File has no writers' lock: the wait is ignored and the call always succeeds.
Status File::LockWrites(int /*wait_ms*/) { return Status::OK(); }
Status File::UnlockWrites() { return Status::OK(); }

// A monotonic clock in microseconds, usable for intervals but not for the date.
uint64_t Env::NowMicros() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

// For example, on a clock two hours ahead of UTC the result is 7200 more than std::time().
int64_t Env::LocalSecondsNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  // The broken-down local time read back as if it were UTC gives the local clock's count.
  return static_cast<int64_t>(::timegm(&local));
}

void Env::SleepForMicroseconds(int micros) {
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

// The thread is detached, so `arg` must outlive it; nothing waits for it to finish.
void Env::StartThread(void (*function)(void* arg), void* arg) {
  std::thread(function, arg).detach();
}

namespace {

// One file's bytes, shared by every handle open on it.
struct MemBlob {
  // Guards every field of the blob, including the write holder waited on through write_released.
  std::mutex mu;
  std::string data;
  int shared_locks = 0;
  bool exclusive_lock = false;
  const void* write_holder = nullptr;  // the MemFile holding the write lock
  std::condition_variable write_released;
};

class MemFile : public File {
 public:
  MemFile(std::shared_ptr<MemBlob> blob, bool writable)
      : blob_(std::move(blob)), writable_(writable) {}
  // Dropping a handle frees its file lock and, if held, the writers' lock, so other handles are
  // not blocked.
  ~MemFile() override {
    Unlock();
    UnlockWrites();
  }

  // Reading at or past the end gives 0 bytes and OK; a read across the end gives only the bytes
  // that exist.
  Status Read(uint64_t offset, size_t n, char* scratch, size_t* read) override {
    std::lock_guard<std::mutex> l(blob_->mu);
    const std::string& d = blob_->data;
    if (offset >= d.size()) {
      *read = 0;
      return Status::OK();
    }
    size_t avail = std::min<uint64_t>(n, d.size() - offset);
    std::memcpy(scratch, d.data() + offset, avail);
    *read = avail;
    return Status::OK();
  }

  Status Write(uint64_t offset, std::string_view data) override {
    if (!writable_) return Status::IOError("The file was opened for reading only.");
    std::lock_guard<std::mutex> l(blob_->mu);
    std::string& d = blob_->data;
    // Growing with resize fills any gap between the old end and `offset` with zero bytes.
    if (offset + data.size() > d.size()) d.resize(offset + data.size());
    std::memcpy(d.data() + offset, data.data(), data.size());
    return Status::OK();
  }

  Status Sync() override { return Status::OK(); }

  Status Size(uint64_t* size) override {
    std::lock_guard<std::mutex> l(blob_->mu);
    *size = blob_->data.size();
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    if (!writable_) return Status::IOError("The file was opened for reading only.");
    std::lock_guard<std::mutex> l(blob_->mu);
    blob_->data.resize(size);
    return Status::OK();
  }

  // A handle already holding a lock gets OK without any change of mode. A shared lock is refused
  // only by an exclusive one; an exclusive lock is refused by any other lock.
  Status Lock(bool exclusive) override {
    std::lock_guard<std::mutex> l(blob_->mu);
    if (held_ != 0) return Status::OK();
    if (blob_->exclusive_lock || (exclusive && blob_->shared_locks > 0)) {
      return Status::Locked("The database is in use by another program.");
    }
    if (exclusive) {
      blob_->exclusive_lock = true;
      held_ = 2;
    } else {
      ++blob_->shared_locks;
      held_ = 1;
    }
    return Status::OK();
  }

  Status Unlock() override {
    std::lock_guard<std::mutex> l(blob_->mu);
    if (held_ == 2) blob_->exclusive_lock = false;
    if (held_ == 1) --blob_->shared_locks;
    held_ = 0;
    return Status::OK();
  }

  // The holding handle passes again at once without a count, so one UnlockWrites frees it. With
  // wait_ms 0, the predicate is checked once.
  Status LockWrites(int wait_ms) override {
    std::unique_lock<std::mutex> l(blob_->mu);
    auto free = [&] { return blob_->write_holder == nullptr || blob_->write_holder == this; };
    if (!blob_->write_released.wait_for(l, std::chrono::milliseconds(wait_ms), free)) {
      return Status::Locked("The database is being changed by another user; try again later.");
    }
    blob_->write_holder = this;
    return Status::OK();
  }

  // Only the holder can release. notify_all wakes every waiter, and each one rechecks the
  // predicate.
  Status UnlockWrites() override {
    std::lock_guard<std::mutex> l(blob_->mu);
    if (blob_->write_holder == this) {
      blob_->write_holder = nullptr;
      blob_->write_released.notify_all();
    }
    return Status::OK();
  }

 private:
  std::shared_ptr<MemBlob> blob_;
  bool writable_;
  int held_ = 0;  // 0 none, 1 shared, 2 exclusive
};

class MemEnv : public Env {
 public:
  // A missing file is created only when both create and writable are set. All handles on one path
  // share a blob, so each sees the others' writes.
  Status OpenFile(const std::string& path, const FileOptions& options,
                  std::unique_ptr<File>* result) override {
    std::lock_guard<std::mutex> l(mu_);
    auto it = files_.find(path);
    if (it == files_.end()) {
      if (!(options.create && options.writable)) {
        return Status::NotFound("The file " + path + " does not exist.");
      }
      it = files_.emplace(path, std::make_shared<MemBlob>()).first;
    }
    *result = std::make_unique<MemFile>(it->second, options.writable);
    return Status::OK();
  }

  bool FileExists(const std::string& path) override {
    std::lock_guard<std::mutex> l(mu_);
    return files_.count(path) != 0;
  }

  // Open handles keep their blob through the shared_ptr; a later open of the same path gets a new,
  // empty one.
  Status DeleteFile(const std::string& path) override {
    std::lock_guard<std::mutex> l(mu_);
    if (files_.erase(path) == 0) return Status::NotFound("The file " + path + " does not exist.");
    return Status::OK();
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<MemBlob>> files_;
};

}  // namespace

std::unique_ptr<Env> NewMemEnv() { return std::make_unique<MemEnv>(); }

// Truncating first makes sure no old bytes remain past the new data.
Status WriteWholeFile(Env* env, const std::string& path, std::string_view data) {
  std::unique_ptr<File> file;
  FileOptions options;
  options.writable = true;
  options.create = true;
  JET_RETURN_IF_ERROR(env->OpenFile(path, options, &file));
  JET_RETURN_IF_ERROR(file->Truncate(0));
  JET_RETURN_IF_ERROR(file->Write(0, data));
  return file->Sync();
}

Status ReadWholeFile(Env* env, const std::string& path, std::string* data) {
  std::unique_ptr<File> file;
  JET_RETURN_IF_ERROR(env->OpenFile(path, FileOptions(), &file));
  uint64_t size = 0;
  JET_RETURN_IF_ERROR(file->Size(&size));
  data->resize(size);
  size_t got = 0;
  JET_RETURN_IF_ERROR(file->Read(0, size, data->data(), &got));
  // Cuts the buffer down to what Read actually returned.
  data->resize(got);
  return Status::OK();
}

}  // namespace jet
