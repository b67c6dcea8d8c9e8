// Copyright 2026 Harrowfen. All rights reserved.
//
// Env: the engine's only door to the operating system. Every page read or written goes
// through a File obtained from an Env, and the engine reads the time and starts its
// threads through it, so tests can run on memory, wrap an Env to inject faults (failed
// reads and writes, torn writes, lost unsynced data) or move a clock by hand.

#ifndef TABLOQUILL_JET_ENV_H_
#define TABLOQUILL_JET_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

// A file read and written at explicit offsets. Implementations are not required to be
// safe for concurrent use; the engine serialises access per database.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  // Reads up to n bytes at offset into scratch; *read is less than n only at end of file.
  virtual Status Read(uint64_t offset, size_t n, char* scratch, size_t* read) = 0;
  // Writes data at offset, growing the file when the range passes its end.
  virtual Status Write(uint64_t offset, std::string_view data) = 0;
  // Makes every completed write durable.
  virtual Status Sync() = 0;
  virtual Status Size(uint64_t* size) = 0;
  // Shrinks or extends (with zeros) the file to exactly size bytes.
  virtual Status Truncate(uint64_t size) = 0;
  // Takes an advisory lock on the whole file without waiting: shared for readers,
  // exclusive for a writer. Fails with Locked when another holder conflicts.
  virtual Status Lock(bool exclusive) = 0;
  virtual Status Unlock() = 0;

  // The lock writers take around each change to a database. One File holds it at a
  // time, across every program using this engine; readers never take it. Waits up
  // to wait_ms, then fails with Locked. The default (no other user can exist) always
  // succeeds.
  virtual Status LockWrites(int wait_ms);
  virtual Status UnlockWrites();

  // A shared, writable view of the file's bytes, for writers that store many small
  // pieces: a store through it is in the operating system's cache at once, exactly as
  // a Write would be, without a system call. Only bytes below Size() may be touched.
  // nullptr when the file offers none (the default). Wrappers that watch or change
  // writes must not pass it on, or writes would slip past them.
  virtual char* WritableView() { return nullptr; }
};

struct FileOptions {
  bool writable = false;  // open for writing as well as reading
  bool create = false;    // create the file when it does not exist (needs writable)
};

class Env {
 public:
  Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
  virtual ~Env();

  // The process-wide POSIX environment; never deleted.
  static Env* Default();

  // Opens path. Missing files give NotFound, refused access Permission-free IOError.
  virtual Status OpenFile(const std::string& path, const FileOptions& options,
                          std::unique_ptr<File>* result) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual Status DeleteFile(const std::string& path) = 0;

  // Microseconds since some fixed moment; never goes back. For measuring intervals only.
  virtual uint64_t NowMicros();
  // The local wall-clock time now (time zone and daylight saving applied) as seconds
  // since 1970-01-01 00:00:00 of that clock. Dates stored in a database are local time.
  virtual int64_t LocalSecondsNow();
  // Sleeps for at least `micros` microseconds.
  virtual void SleepForMicroseconds(int micros);
  // Runs function(arg) on a new thread, which ends when function returns. The caller
  // learns of its end by its own means (the thread is not joined).
  virtual void StartThread(void (*function)(void* arg), void* arg);
};

// An environment whose files live in memory; for tests and for building databases
// before they reach the disk. Files survive until the Env is destroyed.
std::unique_ptr<Env> NewMemEnv();

// Copies bytes into a file of a memory Env (or any Env) at path, replacing it.
Status WriteWholeFile(Env* env, const std::string& path, std::string_view data);
// Reads a whole file through env.
Status ReadWholeFile(Env* env, const std::string& path, std::string* data);

// Forwards every call to another File; override what a test needs to change.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}
  File* target() const { return target_.get(); }

  Status Read(uint64_t offset, size_t n, char* scratch, size_t* read) override {
    return target_->Read(offset, n, scratch, read);
  }
  Status Write(uint64_t offset, std::string_view data) override {
    return target_->Write(offset, data);
  }
  Status Sync() override { return target_->Sync(); }
  Status Size(uint64_t* size) override { return target_->Size(size); }
  Status Truncate(uint64_t size) override { return target_->Truncate(size); }
  Status Lock(bool exclusive) override { return target_->Lock(exclusive); }
  Status Unlock() override { return target_->Unlock(); }
  Status LockWrites(int wait_ms) override { return target_->LockWrites(wait_ms); }
  Status UnlockWrites() override { return target_->UnlockWrites(); }

 private:
  std::unique_ptr<File> target_;
};

// Forwards every call to another Env, which must outlive the wrapper.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  Status OpenFile(const std::string& path, const FileOptions& options,
                  std::unique_ptr<File>* result) override {
    return target_->OpenFile(path, options, result);
  }
  bool FileExists(const std::string& path) override { return target_->FileExists(path); }
  Status DeleteFile(const std::string& path) override { return target_->DeleteFile(path); }
  uint64_t NowMicros() override { return target_->NowMicros(); }
  int64_t LocalSecondsNow() override { return target_->LocalSecondsNow(); }
  void SleepForMicroseconds(int micros) override { target_->SleepForMicroseconds(micros); }
  void StartThread(void (*function)(void* arg), void* arg) override {
    target_->StartThread(function, arg);
  }

 private:
  Env* target_;
};

}  // namespace jet

#endif  // TABLOQUILL_JET_ENV_H_
