// Copyright 2026 Harrowfen. All rights reserved.
//
// Parses exactly one statement of the small SQL the program sends:
//
//   CREATE TABLE name ( column type [(n) | (p[, s])] [NOT NULL] [PRIMARY KEY] , ... )
//   INSERT INTO name [( column, ... )] VALUES ( value, ... )
//   SELECT * FROM name
//   SELECT column, ... FROM name
//
// followed by at most one ";". Keywords and type names ignore ASCII case; spaces, tabs and
// line breaks may stand between any two parts. A name is `in backquotes`, [in brackets]
// (both taken literally, with no escape for the closing character) or bare (letters,
// digits, "_" and any non-ASCII character, not starting with a digit, and not one of the
// statement's keywords). A value is 'text in single quotes' (a doubled quote stands for one
// quote; any other character, line breaks included, is taken as it is), a number
// ([+|-] digits [. digits] [e|E [+|-] digits]), NULL, TRUE or FALSE.
//
// Anything else, a second statement or text after the end is refused with a Syntax status
// whose message gives the 1-based character position and what was expected there.
//
// Names are not checked against Access's rules here (see names.h): that is the engine's
// job when it executes the statement.

#ifndef TABLOQUILL_JET_SQL_PARSER_H_
#define TABLOQUILL_JET_SQL_PARSER_H_

#include <string_view>

#include "jet/status.h"
#include "sql/ast.h"

namespace jet::sql {

// Error numbers of refused statements, the ones Jet gives in the same situations.
inline constexpr int kErrNotAStatement = 3129;    // not CREATE TABLE, INSERT INTO or SELECT
inline constexpr int kErrCreateTable = 3290;      // elsewhere in a CREATE TABLE statement
inline constexpr int kErrFieldDefinition = 3292;  // in a column's type, length or options
inline constexpr int kErrInsert = 3134;           // in an INSERT INTO statement
inline constexpr int kErrSelect = 3141;           // in the column list of a SELECT
inline constexpr int kErrFromClause = 3131;       // after FROM
inline constexpr int kErrTextLiteral = 3075;      // a text literal with no closing quote
inline constexpr int kErrTrailingText = 3142;     // anything after the end of the statement
inline constexpr int kErrValueCount = 3346;       // named columns and values differ in number
inline constexpr int kErrTwoPrimaryKeys = 3283;   // PRIMARY KEY on two columns

// Parses `sql` (UTF-8) into `out`, reusing its storage. On success out->kind says which
// statement it was, and the views in `out` point into `sql` and into `out` itself, so
// `sql` must stay alive and unchanged while they are used. On failure out->kind is kNone.
Status Parse(std::string_view sql, Statement* out);

}  // namespace jet::sql

#endif  // TABLOQUILL_JET_SQL_PARSER_H_
