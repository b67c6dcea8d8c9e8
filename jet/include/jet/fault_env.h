// Copyright 2026 Harrowfen. All rights reserved.
//
// FaultInjectionEnv wraps another Env and makes chosen operations fail, so tests can
// check that the engine reports clean errors and that a crash at any write leaves a
// usable file. Counting is global over every file opened through this Env.

#ifndef TABLOQUILL_JET_FAULT_ENV_H_
#define TABLOQUILL_JET_FAULT_ENV_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jet/env.h"

namespace jet {

class FaultInjectionEnv : public EnvWrapper {
 public:
  explicit FaultInjectionEnv(Env* target);
  ~FaultInjectionEnv() override;

  Status OpenFile(const std::string& path, const FileOptions& options,
                  std::unique_ptr<File>* result) override;

  // The nth read (1 = the next one) fails with IOError; 0 cancels.
  void FailReadAt(int64_t n);
  // The nth write fails with IOError without touching the file; 0 cancels.
  void FailWriteAt(int64_t n);
  // The nth write stores only its first keep_bytes bytes and then fails, as a crash
  // in the middle of a write would.
  void TearWriteAt(int64_t n, size_t keep_bytes);
  // Every later write and sync fails (a disk that went away).
  void FailAllWrites(bool on);
  // Writes up to the nth (1 = the next one) land; every later write, sync and file
  // removal fails, as if the program had been killed right after that write. 0 cancels.
  void StopAfterWrite(int64_t n);

  Status DeleteFile(const std::string& path) override;

  // Undoes every write that no Sync has covered, in every file, as a power cut would.
  Status DropUnsyncedData();

  int64_t reads() const;
  int64_t writes() const;
  int64_t syncs() const;

 private:
  friend class FaultFile;
  struct Undo {
    uint64_t offset;
    std::string old_bytes;  // what the range held before the write (up to old size)
    uint64_t old_size;      // file size before the write
  };

  // Hooks called by the files; they decide whether an operation may proceed.
  Status BeforeRead();
  // Returns OK to write fully, or a failure; *keep is set for a torn write.
  Status BeforeWrite(size_t* keep, bool* torn);
  Status BeforeSync();
  void RecordUndo(const std::string& path, Undo undo);
  void ForgetUndo(const std::string& path);

  mutable std::mutex mu_;
  int64_t reads_ = 0;
  int64_t writes_ = 0;
  int64_t syncs_ = 0;
  int64_t fail_read_at_ = 0;
  int64_t fail_write_at_ = 0;
  int64_t tear_write_at_ = 0;
  size_t tear_keep_ = 0;
  bool fail_all_writes_ = false;
  int64_t stop_after_ = 0;
  std::map<std::string, std::vector<Undo>> undo_;
};

}  // namespace jet

#endif  // TABLOQUILL_JET_FAULT_ENV_H_
