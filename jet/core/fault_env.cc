// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/fault_env.h"

#include <algorithm>

namespace jet {

class FaultFile : public FileWrapper {
 public:
  FaultFile(FaultInjectionEnv* env, std::string path, std::unique_ptr<File> target)
      : FileWrapper(std::move(target)), env_(env), path_(std::move(path)) {}

  Status Read(uint64_t offset, size_t n, char* scratch, size_t* read) override {
    JET_RETURN_IF_ERROR(env_->BeforeRead());
    return target()->Read(offset, n, scratch, read);
  }

  Status Write(uint64_t offset, std::string_view data) override {
    size_t keep = data.size();
    bool torn = false;
    JET_RETURN_IF_ERROR(env_->BeforeWrite(&keep, &torn));
    JET_RETURN_IF_ERROR(RememberOldBytes(offset, data.size()));
    if (torn) {
      if (keep > 0) JET_RETURN_IF_ERROR(target()->Write(offset, data.substr(0, keep)));
      return Status::IOError("Simulated crash in the middle of a write to " + path_ + ".");
    }
    return target()->Write(offset, data);
  }

  Status Truncate(uint64_t size) override {
    size_t keep = 0;
    bool torn = false;
    JET_RETURN_IF_ERROR(env_->BeforeWrite(&keep, &torn));
    uint64_t old_size = 0;
    JET_RETURN_IF_ERROR(target()->Size(&old_size));
    if (size < old_size)
      JET_RETURN_IF_ERROR(RememberOldBytes(size, old_size - size));
    else
      env_->RecordUndo(path_, {old_size, std::string(), old_size});
    if (torn) return Status::IOError("Simulated crash while resizing " + path_ + ".");
    return target()->Truncate(size);
  }

  Status Sync() override {
    JET_RETURN_IF_ERROR(env_->BeforeSync());
    JET_RETURN_IF_ERROR(target()->Sync());
    env_->ForgetUndo(path_);
    return Status::OK();
  }

 private:
  Status RememberOldBytes(uint64_t offset, size_t n) {
    uint64_t size = 0;
    JET_RETURN_IF_ERROR(target()->Size(&size));
    FaultInjectionEnv::Undo undo{offset, std::string(), size};
    if (offset < size) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(n, size - offset));
      undo.old_bytes.resize(want);
      size_t got = 0;
      JET_RETURN_IF_ERROR(target()->Read(offset, want, undo.old_bytes.data(), &got));
      undo.old_bytes.resize(got);
    }
    env_->RecordUndo(path_, std::move(undo));
    return Status::OK();
  }

  FaultInjectionEnv* env_;
  std::string path_;
};

FaultInjectionEnv::FaultInjectionEnv(Env* target) : EnvWrapper(target) {}
FaultInjectionEnv::~FaultInjectionEnv() = default;

Status FaultInjectionEnv::OpenFile(const std::string& path, const FileOptions& options,
                                   std::unique_ptr<File>* result) {
  std::unique_ptr<File> file;
  JET_RETURN_IF_ERROR(target()->OpenFile(path, options, &file));
  *result = std::make_unique<FaultFile>(this, path, std::move(file));
  return Status::OK();
}

void FaultInjectionEnv::FailReadAt(int64_t n) {
  std::lock_guard<std::mutex> l(mu_);
  fail_read_at_ = n > 0 ? reads_ + n : 0;
}
void FaultInjectionEnv::FailWriteAt(int64_t n) {
  std::lock_guard<std::mutex> l(mu_);
  fail_write_at_ = n > 0 ? writes_ + n : 0;
}
void FaultInjectionEnv::StopAfterWrite(int64_t n) {
  std::lock_guard<std::mutex> l(mu_);
  stop_after_ = n > 0 ? writes_ + n : 0;
}
Status FaultInjectionEnv::DeleteFile(const std::string& path) {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (stop_after_ > 0 && writes_ >= stop_after_) {
      return Status::IOError("Simulated stop before removing " + path + ".");
    }
  }
  return EnvWrapper::DeleteFile(path);
}
void FaultInjectionEnv::TearWriteAt(int64_t n, size_t keep_bytes) {
  std::lock_guard<std::mutex> l(mu_);
  tear_write_at_ = n > 0 ? writes_ + n : 0;
  tear_keep_ = keep_bytes;
}
void FaultInjectionEnv::FailAllWrites(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  fail_all_writes_ = on;
}
int64_t FaultInjectionEnv::reads() const {
  std::lock_guard<std::mutex> l(mu_);
  return reads_;
}
int64_t FaultInjectionEnv::writes() const {
  std::lock_guard<std::mutex> l(mu_);
  return writes_;
}
int64_t FaultInjectionEnv::syncs() const {
  std::lock_guard<std::mutex> l(mu_);
  return syncs_;
}

Status FaultInjectionEnv::BeforeRead() {
  std::lock_guard<std::mutex> l(mu_);
  ++reads_;
  if (reads_ == fail_read_at_) return Status::IOError("Simulated read failure.");
  return Status::OK();
}

Status FaultInjectionEnv::BeforeWrite(size_t* keep, bool* torn) {
  std::lock_guard<std::mutex> l(mu_);
  ++writes_;
  if (fail_all_writes_ || writes_ == fail_write_at_ || (stop_after_ > 0 && writes_ > stop_after_)) {
    return Status::IOError("Simulated write failure.");
  }
  if (writes_ == tear_write_at_) {
    *torn = true;
    *keep = std::min(*keep, tear_keep_);
  }
  return Status::OK();
}

Status FaultInjectionEnv::BeforeSync() {
  std::lock_guard<std::mutex> l(mu_);
  ++syncs_;
  if (fail_all_writes_ || (stop_after_ > 0 && writes_ >= stop_after_))
    return Status::IOError("Simulated sync failure.");
  return Status::OK();
}

void FaultInjectionEnv::RecordUndo(const std::string& path, Undo undo) {
  std::lock_guard<std::mutex> l(mu_);
  undo_[path].push_back(std::move(undo));
}

void FaultInjectionEnv::ForgetUndo(const std::string& path) {
  std::lock_guard<std::mutex> l(mu_);
  undo_.erase(path);
}

Status FaultInjectionEnv::DropUnsyncedData() {
  std::map<std::string, std::vector<Undo>> undo;
  {
    std::lock_guard<std::mutex> l(mu_);
    undo.swap(undo_);
  }
  for (auto& [path, entries] : undo) {
    std::unique_ptr<File> file;
    FileOptions options;
    options.writable = true;
    JET_RETURN_IF_ERROR(target()->OpenFile(path, options, &file));
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (!it->old_bytes.empty()) JET_RETURN_IF_ERROR(file->Write(it->offset, it->old_bytes));
      JET_RETURN_IF_ERROR(file->Truncate(it->old_size));
    }
  }
  return Status::OK();
}

}  // namespace jet
