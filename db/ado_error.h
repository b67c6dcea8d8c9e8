// Copyright 2026 Harrowfen. All rights reserved.
//
// AdoError: the run-time error of the data-access component. Every failed operation of a
// connection or recordset throws one, carrying a number and a readable description; the
// calling handler catches it, reports it and goes on with its next step.

#ifndef TABLOQUILL_DB_ADO_ERROR_H_
#define TABLOQUILL_DB_ADO_ERROR_H_

#include <QString>
#include <exception>

namespace ado {

class AdoError : public std::exception {
 public:
  AdoError(int number, QString description)
      : number_(number), description_(std::move(description)), what_(description_.toUtf8()) {}

  int number() const { return number_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  int number_;
  QString description_;
  QByteArray what_;
};

// Error numbers the component raises besides the engine's own.
inline constexpr int kErrCannotCreateObject = 429;  // class not in the registry
inline constexpr int kErrProviderNotFound = 3706;   // the provider behind a class is missing
inline constexpr int kErrObjectClosed = 3704;       // operation needs an open object
inline constexpr int kErrObjectOpen = 3705;         // operation needs a closed object
inline constexpr int kErrBadArgument = 3001;        // argument out of range or of the wrong kind
inline constexpr int kErrEofOrBof = 3021;           // no current row
inline constexpr int kErrItemNotFound = 3265;       // no field of that name

}  // namespace ado

#endif  // TABLOQUILL_DB_ADO_ERROR_H_
