// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/status.h"

namespace jet {

// An OK status holds no Rep, so any number or message passed with kOk is dropped. Every other code
// allocates a Rep holding code, number and message.
Status::Status(StatusCode code, int number, std::string message)
    : rep_(code == StatusCode::kOk ? nullptr : new Rep{code, number, std::move(message)}) {}

// Copying is deep: each Status owns a separate Rep, or none when OK.
Status::Status(const Status& other) : rep_(other.rep_ ? new Rep(*other.rep_) : nullptr) {}

// The self-assignment check keeps reset from freeing the Rep before it is copied.
Status& Status::operator=(const Status& other) {
  if (this != &other) rep_.reset(other.rep_ ? new Rep(*other.rep_) : nullptr);
  return *this;
}

// Each factory passes its code through the main constructor, with the message moved rather than
// copied.
Status Status::NotFound(std::string msg, int number) {
  return Status(StatusCode::kNotFound, number, std::move(msg));
}
Status Status::Corruption(std::string msg, int number) {
  return Status(StatusCode::kCorruption, number, std::move(msg));
}
Status Status::NotSupported(std::string msg, int number) {
  return Status(StatusCode::kNotSupported, number, std::move(msg));
}
Status Status::InvalidArgument(std::string msg, int number) {
  return Status(StatusCode::kInvalidArgument, number, std::move(msg));
}
Status Status::IOError(std::string msg, int number) {
  return Status(StatusCode::kIOError, number, std::move(msg));
}
Status Status::Locked(std::string msg, int number) {
  return Status(StatusCode::kLocked, number, std::move(msg));
}
Status Status::Permission(std::string msg, int number) {
  return Status(StatusCode::kPermission, number, std::move(msg));
}
Status Status::Constraint(std::string msg, int number) {
  return Status(StatusCode::kConstraint, number, std::move(msg));
}
Status Status::Syntax(std::string msg, int number) {
  return Status(StatusCode::kSyntax, number, std::move(msg));
}

// An OK status has no Rep, so a static empty string is returned. This keeps the reference valid
// for the caller.
const std::string& Status::message() const {
  static const std::string kEmpty;
  return rep_ ? rep_->message : kEmpty;
}

// Example: a Corruption with number 3 and message "Bad row" gives "Bad row (error 3)".
std::string Status::ToString() const {
  if (ok()) return "OK";
  return rep_->message + " (error " + std::to_string(rep_->number) + ")";
}

}  // namespace jet
