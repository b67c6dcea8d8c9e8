// Copyright 2026 Harrowfen. All rights reserved.

#include "sql_command.h"

#include <cctype>
#include <cmath>
#include <memory>

namespace jetdb {

namespace {

void AppendJsonString(std::string_view s, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(ch);
    } else if (c < 0x20) {
      out->append("\\u00");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(ch);
    }
  }
  out->push_back('"');
}

// True when the text, after leading whitespace, begins with the six letters of select in any case,
// so "  SeLeCt 1" counts and "insert" does not; the characters after those letters are not looked
// at.
bool StartsWithSelect(std::string_view statement) {
  size_t i = 0;
  while (i < statement.size() && std::isspace(static_cast<unsigned char>(statement[i]))) ++i;
  static constexpr std::string_view kSelect = "select";
  // The skip loop leaves i at most size, so this difference cannot wrap, and the loop below never
  // reads past the end.
  if (statement.size() - i < kSelect.size()) return false;
  for (size_t k = 0; k < kSelect.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(statement[i + k])) != kSelect[k]) return false;
  }
  return true;
}

}  // namespace

// Cells are joined by commas with no spaces; numbers and booleans go in bare as their text,
// everything else as a quoted string.
std::string RowAsJson(const std::vector<jet::ResultCell>& row) {
  std::string line = "[";
  for (size_t i = 0; i < row.size(); ++i) {
    if (i) line.push_back(',');
    const jet::ResultCell& cell = row[i];
    switch (cell.kind) {
      case jet::ValueKind::kNull:
        line.append("null");
        break;
      case jet::ValueKind::kBoolean:
      case jet::ValueKind::kByte:
      case jet::ValueKind::kInt:
      case jet::ValueKind::kLong:
      case jet::ValueKind::kBigInt:
      case jet::ValueKind::kComplex:
        line.append(cell.text);  // "true"/"false" or digits: already JSON
        break;
      case jet::ValueKind::kFloat:
      case jet::ValueKind::kDouble:
        // JSON has no NaN or infinity, so such a float or double is written as its text in quotes
        // instead of bare.
        if (std::isfinite(cell.number)) {
          line.append(cell.text);
        } else {
          AppendJsonString(cell.text, &line);
        }
        break;
      default:
        // Money, decimals, dates and binary keep their exact text form.
        AppendJsonString(cell.text, &line);
        break;
    }
  }
  line.push_back(']');
  return line;
}

int RunSqlCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
  jet::OpenOptions options;
  std::string file;
  std::vector<std::string> statements;
  bool transaction = false;
  for (size_t k = 0; k < arguments.size(); ++k) {
    const std::string& arg = arguments[k];
    // Options count only before the file name; every word after it, even one starting with '-', is
    // a statement.
    if (file.empty() && arg == "--password" && k + 1 < arguments.size()) {
      options.password = arguments[++k];
    } else if (file.empty() && arg == "--transaction") {
      transaction = true;
    } else if (file.empty()) {
      // Unknown option words, and a --password with nothing after it, end here with status 2.
      if (!arg.empty() && arg[0] == '-') {
        std::fprintf(err, "jetdb sql: unknown option %s\n", arg.c_str());
        return 2;
      }
      file = arg;
    } else {
      statements.push_back(arg);
    }
  }
  if (file.empty() || statements.empty()) {
    std::fprintf(err, "usage: jetdb sql [--password P] [--transaction] FILE STATEMENT...\n");
    return 2;
  }
  // Open for writing only when some statement may write, so that queries work on
  // read-only files too.
  options.read_only = true;
  // A single statement that does not start with select is enough to open the file writable.
  for (const std::string& statement : statements) {
    if (!StartsWithSelect(statement)) options.read_only = false;
  }
  std::unique_ptr<jet::Session> session;
  jet::Status s = jet::Session::Open(file, options, &session);
  if (!s.ok()) {
    std::fprintf(err, "jetdb: %s: %s\n", file.c_str(), s.ToString().c_str());
    return 1;
  }
  // With only SELECTs the file is opened read-only and no transaction is begun, so --transaction
  // then has no effect.
  if (transaction && !options.read_only) {
    s = session->BeginTransaction();
    if (!s.ok()) {
      std::fprintf(err, "jetdb: %s: %s\n", file.c_str(), s.ToString().c_str());
      return 1;
    }
  }
  jet::ResultSet result;
  for (size_t i = 0; i < statements.size(); ++i) {
    // The same result object serves each statement, and the rows it holds are printed before the
    // next statement runs.
    s = session->Execute(statements[i], &result);
    if (!s.ok()) {
      std::fprintf(err, "jetdb: statement %zu: %s\n", i + 1, s.ToString().c_str());
      // Inside a transaction the earlier statements are rolled back; without one, no rollback is
      // attempted.
      if (session->in_transaction()) {
        jet::Status undone = session->RollbackTransaction();
        std::fprintf(err, "jetdb: %s\n",
                     undone.ok() ? "the transaction was rolled back: no statement was stored"
                                 : ("the rollback failed: " + undone.ToString()).c_str());
      }
      return 1;
    }
    for (const auto& row : result.rows) std::fprintf(out, "%s\n", RowAsJson(row).c_str());
  }
  // The commit happens only once every statement succeeded; a failed commit also yields status 1.
  if (session->in_transaction()) {
    s = session->CommitTransaction();
    if (!s.ok()) {
      std::fprintf(err, "jetdb: %s: %s\n", file.c_str(), s.ToString().c_str());
      return 1;
    }
  }
  std::fflush(out);
  return 0;
}

}  // namespace jetdb
