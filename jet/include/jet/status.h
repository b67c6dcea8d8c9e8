// Copyright 2026 Harrowfen. All rights reserved.
//
// Status: the result of every engine operation that can fail. The engine throws no
// exceptions across its boundary; callers test ok() and read number() and message().
//
// Numbers follow the error numbers Access users know from the Jet engine where one fits
// (3024 file not found, 3031 wrong password, ...), so a report can be looked up; the
// descriptions are our own words.

#ifndef TABLOQUILL_JET_STATUS_H_
#define TABLOQUILL_JET_STATUS_H_

#include <memory>
#include <string>
#include <string_view>

namespace jet {

// Broad kinds of failure; each carries a number (see ErrorNumber) and a description.
enum class StatusCode {
  kOk = 0,
  kNotFound,         // a file, table, column or object that does not exist
  kCorruption,       // the file breaks a rule of the format (names the page)
  kNotSupported,     // a format, scheme or feature the engine does not handle
  kInvalidArgument,  // a caller's value: bad name, bad literal, unconvertible value
  kIOError,          // the operating system refused a read, write or open
  kLocked,           // another program holds the database
  kPermission,       // wrong or missing password
  kConstraint,       // duplicate key, required column left empty
  kSyntax,           // a statement that does not parse
};

// Numbers the engine gives in more than one place.
inline constexpr int kErrNoSuchTable = 3078;   // no table (or query) of that name
inline constexpr int kErrNoSuchColumn = 3265;  // the table has no column of that name

class Status {
 public:
  Status() noexcept = default;  // OK
  Status(StatusCode code, int number, std::string message);

  Status(const Status& other);
  Status& operator=(const Status& other);
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;

  static Status OK() { return Status(); }
  static Status NotFound(std::string msg, int number = 3024);
  static Status Corruption(std::string msg, int number = 3343);
  static Status NotSupported(std::string msg, int number = 3343);
  static Status InvalidArgument(std::string msg, int number = 3421);
  static Status IOError(std::string msg, int number = 3043);
  static Status Locked(std::string msg, int number = 3045);
  static Status Permission(std::string msg, int number = 3031);
  static Status Constraint(std::string msg, int number = 3022);
  static Status Syntax(std::string msg, int number = 3292);

  bool ok() const { return rep_ == nullptr; }
  StatusCode code() const { return rep_ ? rep_->code : StatusCode::kOk; }
  int number() const { return rep_ ? rep_->number : 0; }
  // The readable description, empty when ok().
  const std::string& message() const;
  // "message (error N)" or "OK".
  std::string ToString() const;

  bool IsNotFound() const { return code() == StatusCode::kNotFound; }
  bool IsCorruption() const { return code() == StatusCode::kCorruption; }
  bool IsNotSupported() const { return code() == StatusCode::kNotSupported; }
  bool IsPermission() const { return code() == StatusCode::kPermission; }

 private:
  struct Rep {
    StatusCode code;
    int number;
    std::string message;
  };
  // Null when OK, so success costs one pointer test.
  std::unique_ptr<Rep> rep_;
};

}  // namespace jet

// Returns early from the enclosing function when `expr` gives a failed Status.
#define JET_RETURN_IF_ERROR(expr)      \
  do {                                 \
    ::jet::Status _jet_st = (expr);    \
    if (!_jet_st.ok()) return _jet_st; \
  } while (0)

#endif  // TABLOQUILL_JET_STATUS_H_
