// Copyright 2026 Harrowfen. All rights reserved.
//
// A hand-written recursive-descent parser that scans the text in place: no token list, no
// copies of names or values. The import sends one INSERT per row, so the INSERT path is
// the one kept fast; error messages are built only when a statement is refused.

#include "sql/parser.h"

#include <cstring>
#include <string>

#include "sql/type_names.h"
#include "sql/utf8.h"

namespace jet::sql {

namespace {

// These limits and defaults are used by ParseColumnType. The defaults apply only when a type is
// written without parentheses.
constexpr uint16_t kMaxTextLength = 255;
constexpr uint16_t kDefaultTextLength = 255;
constexpr uint16_t kMaxBinaryLength = 510;
constexpr uint16_t kDefaultBinaryLength = 510;
constexpr uint8_t kMaxPrecision = 28;
constexpr uint8_t kDefaultPrecision = 18;

// Words a bare name may not be, because the grammar gives them a meaning.
constexpr std::string_view kReservedWords[] = {
    "CREATE", "TABLE", "INSERT",  "INTO", "VALUES", "SELECT", "FROM",
    "NULL",   "NOT",   "PRIMARY", "KEY",  "TRUE",   "FALSE",
};

// Only ASCII whitespace counts here. A byte of 0x80 or above is never a space, so it is read as
// part of a name.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsNonAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// Any byte of 0x80 or above may start or continue a bare name, so UTF-8 letters pass byte by byte;
// ParseName checks the whole name as UTF-8 afterwards.
inline bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || IsNonAscii(c); }
inline bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
// Folds only ASCII letters. Non-ASCII bytes compare unchanged, so no word containing them ever
// matches a keyword.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Only `word` is folded, so `upper` must already be in capitals. "Select" matches "SELECT", but an
// `upper` of "select" would never match.
bool EqualsUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiUpper(word[i]) != upper[i]) return false;
  }
  return true;
}

// Adds "s" for every count but 1: 1 gives "1 column", while 0 and 3 give "0 values" and "3
// values".
std::string Count(size_t n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Only bare names are checked against this list. ParseName never calls it for names in backquotes
// or brackets.
bool IsReservedWord(std::string_view word) {
  for (std::string_view r : kReservedWords) {
    if (EqualsUpper(word, r)) return true;
  }
  return false;
}

// Returns the first single quote at or after `s`, or `end` when there is none. Checks the
// UTF-8 on the way: at an ill-formed byte, sets *bad to it and returns there. Eight bytes
// are tested at a time while they hold neither a quote nor a non-ASCII byte.
const char* ScanText(const char* s, const char* end, const char** bad) {
  // A constant with one repeated byte sets that byte in each of the eight lanes. kQuotes holds a
  // single quote in every lane, so XOR with it zeroes exactly the lanes that held a quote.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  constexpr uint64_t kQuotes = kOnes * '\'';
  while (s < end) {
    if (end - s >= 8) {
      uint64_t word;
      // memcpy loads eight bytes from any alignment. The test below treats all eight lanes alike,
      // so the machine's byte order does not change its answer.
      std::memcpy(&word, s, 8);
      const uint64_t x = word ^ kQuotes;  // a zero byte where a quote was
      // (x - kOnes) & ~x sets a lane's high bit when that lane of x is zero, and OR-ing `word`
      // adds the high bit of any non-ASCII byte. A zero result skips all eight bytes. A false hit
      // only sends them to the exact byte path below.
      if (((((x - kOnes) & ~x) | word) & kHighs) == 0) {
        s += 8;
        continue;
      }
    }
    // This byte path handles the last few bytes and any word that hit. It advances one ASCII byte
    // or one whole UTF-8 sequence at a time, so later eight-byte loads may start anywhere.
    const auto c = static_cast<unsigned char>(*s);
    if (c < 0x80) {
      if (c == '\'') return s;
      ++s;
      continue;
    }
    // A returned length of 0 is taken as an ill-formed sequence at `s`.
    const size_t len = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s),
                                          reinterpret_cast<const unsigned char*>(end));
    // The same pointer is returned as for a quote, so callers must test `bad` before treating the
    // result as a closing quote.
    if (len == 0) {
      *bad = s;
      return s;
    }
    s += len;
  }
  return end;
}

}  // namespace

// Friend of Statement: writes unescaped literals into its buffer.
class StatementParser {
 public:
  // Holds raw pointers into `sql`. p_ moves only forward, except where a failed match resets it to
  // a saved start so the error points there.
  StatementParser(std::string_view sql, Statement* out)
      : begin_(sql.data()), p_(sql.data()), end_(sql.data() + sql.size()), out_(out) {}

  Status Run();

 private:
  // Scanning.
  void SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }
  // Skips whitespace even when the character does not match. A later error then points at the next
  // non-space character.
  bool ConsumeChar(char c) {
    SkipSpace();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool ConsumeKeyword(std::string_view upper);
  Status ExpectChar(char c, const char* expected);
  Status ExpectKeyword(std::string_view upper, const char* expected);

  // Grammar.
  Status ParseCreateTable();
  Status ParseColumnDef(ColumnDef* column);
  Status ParseColumnType(ColumnDef* column);
  Status ParseTypeNumber(const char* expected, uint32_t* value);
  Status ParseInsert();
  Status ParseSelect();
  Status ParseName(const char* expected, std::string_view* name);
  Status ParseNameList(const char* expected, std::vector<std::string_view>* names);
  Status ParseValue(Value* value);
  Status ParseTextLiteral(Value* value);
  Status ParseNumber(Value* value);
  Status Finish();

  // Failures. `at` points into the statement; the message gives its character position.
  Status Expected(const char* at, std::string_view expected) const;
  // This overload reports under the current number_. The three-argument form gives a failure its
  // own number.
  Status Refused(const char* at, std::string_view reason) const;
  Status Refused(const char* at, std::string_view reason, int number) const;
  std::string Describe(const char* at) const;
  std::string Prefix(const char* at) const;

  // begin_ is used only to turn pointers into message positions and to size the unescape buffer.
  const char* const begin_;
  const char* p_;
  const char* const end_;
  Statement* const out_;
  // What a failure at this point is reported as.
  const char* context_ = "";
  // Run, ParseColumnDef and ParseSelect change this as parsing enters each clause, so an error
  // carries the number of the place it occurred.
  int number_ = kErrNotAStatement;
};

// Matches `upper` case-insensitively, and only as a whole word.
bool StatementParser::ConsumeKeyword(std::string_view upper) {
  SkipSpace();
  const size_t n = upper.size();
  if (static_cast<size_t>(end_ - p_) < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (AsciiUpper(p_[i]) != upper[i]) return false;
  }
  // For example, "INSERTS" does not match INSERT, but "INSERT(" does, because "(" is not a name
  // character.
  if (p_ + n < end_ && IsNameChar(p_[n])) return false;  // a longer word
  p_ += n;
  return true;
}

Status StatementParser::ExpectChar(char c, const char* expected) {
  if (ConsumeChar(c)) return Status::OK();
  return Expected(p_, expected);
}

Status StatementParser::ExpectKeyword(std::string_view upper, const char* expected) {
  if (ConsumeKeyword(upper)) return Status::OK();
  return Expected(p_, expected);
}

// The first keyword chooses the statement. kind is set only after its clause parses, and Parse
// resets it to kNone on any failure, including a failure in Finish.
Status StatementParser::Run() {
  if (ConsumeKeyword("CREATE")) {
    context_ = " in the CREATE TABLE statement";
    number_ = kErrCreateTable;
    JET_RETURN_IF_ERROR(ExpectKeyword("TABLE", "TABLE after CREATE"));
    JET_RETURN_IF_ERROR(ParseCreateTable());
    out_->kind = StatementKind::kCreateTable;
  } else if (ConsumeKeyword("INSERT")) {
    context_ = " in the INSERT INTO statement";
    number_ = kErrInsert;
    JET_RETURN_IF_ERROR(ExpectKeyword("INTO", "INTO after INSERT"));
    JET_RETURN_IF_ERROR(ParseInsert());
    out_->kind = StatementKind::kInsert;
  } else if (ConsumeKeyword("SELECT")) {
    context_ = " in the SELECT statement";
    number_ = kErrSelect;
    JET_RETURN_IF_ERROR(ParseSelect());
    out_->kind = StatementKind::kSelect;
  } else {
    // number_ is still kErrNotAStatement here.
    return Expected(p_, "a statement: CREATE TABLE, INSERT INTO or SELECT");
  }
  return Finish();
}

Status StatementParser::Finish() {
  // At most one ";" is allowed, so "SELECT * FROM t;;" fails at the second one with
  // kErrTrailingText.
  ConsumeChar(';');
  SkipSpace();
  if (p_ == end_) return Status::OK();
  number_ = kErrTrailingText;
  return Refused(p_, "the statement has already ended (found " + Describe(p_) +
                         "); only one statement may be given, with at most one \";\"");
}

// ----- CREATE TABLE -----

Status StatementParser::ParseCreateTable() {
  // Parse cleared columns beforehand, so the first emplace_back gives index 0.
  CreateTable& create = out_->create_table;
  JET_RETURN_IF_ERROR(ParseName("the table name", &create.table));
  JET_RETURN_IF_ERROR(ExpectChar('(', "\"(\" to open the list of columns"));
  bool has_primary_key = false;
  do {
    // Each column is default-built (kText, length 0) and filled in place. A column left
    // half-filled by a failure stays in the vector, but kind is then kNone.
    ColumnDef& column = create.columns.emplace_back();
    SkipSpace();
    // The position is taken after the spaces, so the two-primary-keys error points at the column's
    // name.
    const char* column_start = p_;
    JET_RETURN_IF_ERROR(ParseColumnDef(&column));
    if (column.primary_key) {
      if (has_primary_key) {
        return Refused(column_start,
                       "a table can have only one primary key column; an earlier column "
                       "already is one",
                       kErrTwoPrimaryKeys);
      }
      has_primary_key = true;
    }
  } while (ConsumeChar(','));
  // Columns continue while a "," follows. Anything else must be the closing ")".
  return ExpectChar(')', "\",\" or \")\" after a column definition");
}

Status StatementParser::ParseColumnDef(ColumnDef* column) {
  JET_RETURN_IF_ERROR(ParseName("a column name", &column->name));
  number_ = kErrFieldDefinition;
  JET_RETURN_IF_ERROR(ParseColumnType(column));
  // Options may come in either order, each at most once. "NOT NULL PRIMARY KEY" and "PRIMARY KEY
  // NOT NULL" both pass, and a repeated option is refused at its start.
  for (;;) {
    SkipSpace();
    const char* option = p_;
    if (ConsumeKeyword("NOT")) {
      JET_RETURN_IF_ERROR(ExpectKeyword("NULL", "NULL after NOT"));
      if (column->not_null) return Refused(option, "NOT NULL is given twice for this column");
      column->not_null = true;
    } else if (ConsumeKeyword("PRIMARY")) {
      JET_RETURN_IF_ERROR(ExpectKeyword("KEY", "KEY after PRIMARY"));
      if (column->primary_key) {
        return Refused(option, "PRIMARY KEY is given twice for this column");
      }
      column->primary_key = true;
    } else {
      break;
    }
  }
  SkipSpace();
  // Reaching the end of the text is accepted here. The missing ")" is then reported by
  // ParseCreateTable's ExpectChar.
  if (p_ < end_ && *p_ != ',' && *p_ != ')') {
    return Expected(p_, "NOT NULL, PRIMARY KEY, \",\" or \")\" after the column type");
  }
  number_ = kErrCreateTable;
  return Status::OK();
}

Status StatementParser::ParseColumnType(ColumnDef* column) {
  SkipSpace();
  const char* word_start = p_;
  while (p_ < end_ && (IsAsciiLetter(*p_) || IsDigit(*p_))) ++p_;
  const std::string_view word(word_start, p_ - word_start);
  // The type word is letters and digits only. A word running on into "_" or a non-ASCII byte, such
  // as "TEXT_X", is refused, and p_ returns to the word's start.
  if (word.empty() || (p_ < end_ && IsNameChar(*p_))) {
    p_ = word_start;
    return Expected(word_start, "a column type such as VARCHAR, TEXT(50), LONG or DATETIME");
  }
  // A spelling has two types because one word can mean different types with and without a size.
  // Per ColumnType, TEXT alone is Memo and TEXT(n) is Text.
  const TypeSpelling* spelling = FindTypeSpelling(word);
  if (spelling == nullptr) {
    return Refused(word_start, "\"" + std::string(word) + "\" is not a known column type");
  }

  SkipSpace();
  // Without parentheses, Text gets 255, Binary gets 510, and Decimal gets precision 18 with scale
  // 0.
  if (p_ == end_ || *p_ != '(') {
    column->type = spelling->type_without_length;
    if (column->type == ColumnType::kText) column->length = kDefaultTextLength;
    if (column->type == ColumnType::kBinary) column->length = kDefaultBinaryLength;
    if (column->type == ColumnType::kDecimal) column->precision = kDefaultPrecision;
    return Status::OK();
  }
  // The position is still at "(", so the error points there.
  if (spelling->arguments == TypeArguments::kNone) {
    return Refused(p_, "the type " + std::string(spelling->name) + " takes no length");
  }
  ++p_;  // the "("
  column->type = spelling->type;
  if (spelling->arguments == TypeArguments::kLength) {
    const bool text = column->type == ColumnType::kText;
    // Any kLength type other than Text is held to the binary limit of 510.
    const uint32_t max = text ? kMaxTextLength : kMaxBinaryLength;
    SkipSpace();
    const char* number_start = p_;
    uint32_t length = 0;
    JET_RETURN_IF_ERROR(ParseTypeNumber("a length (a whole number)", &length));
    // For example, VARCHAR(0) and VARCHAR(256) are refused. The message quotes the digits as
    // written ("0300"), not the saturated value.
    if (length < 1 || length > max) {
      return Refused(number_start, std::string(text ? "a text column holds 1 to 255 characters"
                                                    : "a binary column holds 1 to 510 bytes") +
                                       "; " + std::string(number_start, p_ - number_start) +
                                       " is out of range");
    }
    column->length = static_cast<uint16_t>(length);
  } else {
    SkipSpace();
    const char* precision_start = p_;
    uint32_t precision = 0;
    uint32_t scale = 0;
    JET_RETURN_IF_ERROR(ParseTypeNumber("a precision (a whole number)", &precision));
    if (precision < 1 || precision > kMaxPrecision) {
      return Refused(precision_start, "a decimal precision must be 1 to 28, not " +
                                          std::string(precision_start, p_ - precision_start));
    }
    if (ConsumeChar(',')) {
      SkipSpace();
      const char* scale_start = p_;
      JET_RETURN_IF_ERROR(ParseTypeNumber("a scale (a whole number)", &scale));
      // The value is unsigned, so no negative scale reaches here; a "-" fails in ParseTypeNumber.
      // DECIMAL(5,6) is refused.
      if (scale > precision) {
        return Refused(scale_start, "a decimal scale must be 0 to the precision (" +
                                        std::to_string(precision) + "), not " +
                                        std::to_string(scale));
      }
    }
    // Both values fit in a byte, since precision is at most 28 and scale is at most precision.
    column->precision = static_cast<uint8_t>(precision);
    column->scale = static_cast<uint8_t>(scale);
  }
  return ExpectChar(')', "\")\" after the type's size");
}

Status StatementParser::ParseTypeNumber(const char* expected, uint32_t* value) {
  SkipSpace();
  const char* start = p_;
  uint64_t v = 0;
  while (p_ < end_ && IsDigit(*p_)) {
    // Accumulation stops once v reaches 100000000, so v stays at most 999999999 and fits uint32_t.
    // For example, "99999999999" yields 999999999, which every size check refuses.
    if (v < 100000000) v = v * 10 + static_cast<uint64_t>(*p_ - '0');  // saturates, stays large
    ++p_;
  }
  // A number running on into a name character or ".", such as "50a" or "10.5", is refused at its
  // start.
  if (p_ == start || (p_ < end_ && (IsNameChar(*p_) || *p_ == '.'))) {
    p_ = start;
    return Expected(start, expected);
  }
  *value = static_cast<uint32_t>(v);
  return Status::OK();
}

// ----- INSERT INTO -----

Status StatementParser::ParseInsert() {
  Insert& insert = out_->insert;
  JET_RETURN_IF_ERROR(ParseName("the table name", &insert.table));
  // The column list is optional. Without it, columns stays empty, which means every column.
  if (ConsumeChar('(')) {
    JET_RETURN_IF_ERROR(ParseNameList("a column name", &insert.columns));
    JET_RETURN_IF_ERROR(ExpectChar(')', "\",\" or \")\" after a column name"));
  }
  // The message depends on whether a column list was given.
  JET_RETURN_IF_ERROR(ExpectKeyword("VALUES", insert.columns.empty()
                                                  ? "VALUES or \"(\" after the table name"
                                                  : "VALUES after the list of columns"));
  JET_RETURN_IF_ERROR(ExpectChar('(', "\"(\" after VALUES"));
  do {
    // Each value is default-built as kNull and parsed in place.
    JET_RETURN_IF_ERROR(ParseValue(&insert.values.emplace_back()));
  } while (ConsumeChar(','));
  SkipSpace();
  // The position of ")" is kept so a count mismatch points at the closing parenthesis.
  const char* close = p_;
  JET_RETURN_IF_ERROR(ExpectChar(')', "\",\" or \")\" after a value"));
  // Counts are compared only when columns were named. "INSERT INTO t (a,b) VALUES (1)" gives "the
  // statement names 2 columns but gives 1 value".
  if (!insert.columns.empty() && insert.columns.size() != insert.values.size()) {
    return Refused(close,
                   "the statement names " + Count(insert.columns.size(), "column") + " but gives " +
                       Count(insert.values.size(), "value"),
                   kErrValueCount);
  }
  return Status::OK();
}

// The first character chooses the path: a quote gives text, and a digit, sign or "." gives a
// number. A lone "-" goes to ParseNumber, which reports that a value was expected.
Status StatementParser::ParseValue(Value* value) {
  SkipSpace();
  if (p_ < end_) {
    const char c = *p_;
    if (c == '\'') return ParseTextLiteral(value);
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') return ParseNumber(value);
  }
  // Keywords match case-insensitively and as whole words, so "nullx" is not NULL.
  if (ConsumeKeyword("NULL")) {
    value->kind = ValueKind::kNull;
    return Status::OK();
  }
  if (ConsumeKeyword("TRUE")) {
    value->kind = ValueKind::kBoolean;
    value->boolean = true;
    return Status::OK();
  }
  if (ConsumeKeyword("FALSE")) {
    value->kind = ValueKind::kBoolean;
    value->boolean = false;
    return Status::OK();
  }
  return Expected(p_, "a value ('text in single quotes', a number, NULL, TRUE or FALSE)");
}

// On entry p_ is at the opening quote, which ParseValue has checked.
Status StatementParser::ParseTextLiteral(Value* value) {
  const char* open = p_;
  const char* segment = open + 1;  // text not yet copied, when undoing doubled quotes
  bool unescaping = false;
  size_t start = 0;
  std::vector<char>& buffer = out_->unescaped_;
  for (;;) {
    const char* bad = nullptr;
    const char* close = ScanText(segment, end_, &bad);
    if (bad != nullptr) return Refused(bad, "the text is not valid UTF-8", kErrTextLiteral);
    if (close == end_) {
      return Refused(open, "the text that starts here has no closing quote", kErrTextLiteral);
    }
    // A quote followed by another quote is an escaped quote. For 'it''s', the first pass copies
    // "it'", and the second copies "s" to give "it's".
    const bool doubled = close + 1 < end_ && close[1] == '\'';
    if (!unescaping) {
      if (!doubled) {
        // The common case: the value is a slice of the statement.
        value->text = std::string_view(segment, close - segment);
        p_ = close + 1;
        break;
      }
      // The unescaped text of every literal together is shorter than the statement, so
      // one reservation keeps every view into the buffer valid.
      if (buffer.capacity() < static_cast<size_t>(end_ - begin_)) buffer.reserve(end_ - begin_);
      unescaping = true;
      // start marks where this literal begins, after any earlier literals of the same statement.
      start = buffer.size();
    }
    // Copying through the first quote of a pair keeps one quote. The final segment stops before
    // the closing quote; for '''' the result is a single "'".
    buffer.insert(buffer.end(), segment, close + (doubled ? 1 : 0));
    if (!doubled) {
      value->text = std::string_view(buffer.data() + start, buffer.size() - start);
      p_ = close + 1;
      break;
    }
    // Scanning resumes past both quotes of the pair.
    segment = close + 2;
  }
  value->kind = ValueKind::kText;
  return Status::OK();
}

// The text of the number is kept exactly as written. p_ is at a digit, sign or "." on entry.
Status StatementParser::ParseNumber(Value* value) {
  const char* start = p_;
  if (*p_ == '+' || *p_ == '-') ++p_;
  size_t digits = 0;
  while (p_ < end_ && IsDigit(*p_)) ++p_, ++digits;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    while (p_ < end_ && IsDigit(*p_)) ++p_, ++digits;
  }
  // There must be a digit before or after the point: "5", ".5" and "5." pass, while "-" and "."
  // alone are refused.
  if (digits == 0) {
    p_ = start;
    return Expected(start, "a value ('text in single quotes', a number, NULL, TRUE or FALSE)");
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    const char* exponent = p_;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    // An "e" needs digits, so "1e" and "1e+" are refused at the exponent.
    if (p_ == exponent) return Expected(exponent, "the digits of the number's exponent");
  }
  // A number may not run into a name character, ".", or a quote, so "12abc", "1.2.3" and "5'x'"
  // are refused. Spaces, "," and ")" are left for ParseInsert.
  if (p_ < end_ && (IsNameChar(*p_) || *p_ == '.' || *p_ == '\'')) {
    return Expected(p_, "\",\" or \")\" after a number");
  }
  value->kind = ValueKind::kNumber;
  value->text = std::string_view(start, p_ - start);
  return Status::OK();
}

// ----- SELECT -----

Status StatementParser::ParseSelect() {
  Select& select = out_->select;
  if (!ConsumeChar('*')) {
    SkipSpace();
    // A character that cannot start any name, such as a digit or the end of the text, gets a
    // message mentioning "*". A reserved word like FROM passes this check and is refused by
    // ParseName.
    if (p_ == end_ || !(IsNameStart(*p_) || *p_ == '`' || *p_ == '[')) {
      return Expected(p_, "\"*\" or a column name after SELECT");
    }
    JET_RETURN_IF_ERROR(ParseNameList("a column name", &select.columns));
  }
  JET_RETURN_IF_ERROR(ExpectKeyword(
      "FROM", select.columns.empty() ? "FROM after \"*\"" : "\",\" or FROM after a column name"));
  // Errors in the table name after FROM carry kErrFromClause.
  number_ = kErrFromClause;
  return ParseName("the table name", &select.table);
}

// ----- Names -----

Status StatementParser::ParseName(const char* expected, std::string_view* name) {
  SkipSpace();
  if (p_ == end_) return Expected(p_, expected);
  const char* start = p_;
  const char c = *p_;
  // A quoted name is everything up to the first closer. It may hold spaces or a reserved word, and
  // "[]" gives an empty name.
  if (c == '`' || c == '[') {
    const char closer = c == '`' ? '`' : ']';
    const char* q = start + 1;
    // memchr searches from just past the opener to end_. start is before end_, so the length is
    // never negative.
    const char* close = static_cast<const char*>(std::memchr(q, closer, end_ - q));
    if (close == nullptr) {
      return Refused(start, c == '`' ? "the name in backquotes that starts here is not closed"
                                     : "the name in brackets that starts here is not closed");
    }
    *name = std::string_view(q, close - q);
    p_ = close + 1;
  } else if (IsNameStart(c)) {
    while (p_ < end_ && IsNameChar(*p_)) ++p_;
    *name = std::string_view(start, p_ - start);
    // Only bare names are checked, case-insensitively: "key" is refused, but "`key`" is accepted.
    if (IsReservedWord(*name)) {
      p_ = start;
      return Refused(start, std::string(*name) +
                                " is a reserved word; put it in backquotes to use it as a name");
    }
  } else {
    return Expected(start, expected);
  }
  // A result equal to the size means valid UTF-8. Otherwise the error points at the first bad
  // byte.
  const size_t bad = FindInvalidUtf8(*name);
  if (bad != name->size()) return Refused(name->data() + bad, "the name is not valid UTF-8");
  return Status::OK();
}

// The list holds at least one name; each "," demands another.
Status StatementParser::ParseNameList(const char* expected, std::vector<std::string_view>* names) {
  do {
    JET_RETURN_IF_ERROR(ParseName(expected, &names->emplace_back()));
  } while (ConsumeChar(','));
  return Status::OK();
}

// ----- Messages -----

std::string StatementParser::Prefix(const char* at) const {
  // Converts the byte offset of `at` into the character position shown to the user.
  const std::string_view text(begin_, end_ - begin_);
  return "Syntax error" + std::string(context_) + " at character " +
         std::to_string(CharacterPosition(text, at - begin_)) + ": ";
}

std::string StatementParser::Describe(const char* at) const {
  // A position at or past end_ is described as the end, never read.
  if (at >= end_) return "the end of the statement";
  const auto c = static_cast<unsigned char>(*at);
  // Control bytes are shown by number, so a tab appears as "the control character 9".
  if (c < 0x20 || c == 0x7F) return "the control character " + std::to_string(c);
  // Non-ASCII bytes are name characters, so UTF-8 text is shown as a whole word. A word longer
  // than Utf8Prefix's 40 is cut and marked with "...".
  if (IsNameChar(*at)) {
    const char* e = at;
    while (e < end_ && IsNameChar(*e)) ++e;
    const std::string_view word(at, e - at);
    const std::string_view shown = Utf8Prefix(word, 40);
    return "\"" + std::string(shown) + (shown.size() < word.size() ? "...\"" : "\"");
  }
  // Any other byte is shown alone in quotes.
  return "\"" + std::string(1, *at) + "\"";
}

// The result reads, for example, "Syntax error in the INSERT INTO statement at character 12:
// expected VALUES ..., found \"x\".".
Status StatementParser::Expected(const char* at, std::string_view expected) const {
  return Status::Syntax(
      Prefix(at) + "expected " + std::string(expected) + ", found " + Describe(at) + ".", number_);
}

Status StatementParser::Refused(const char* at, std::string_view reason) const {
  return Refused(at, reason, number_);
}

// The given number overrides number_ for failures such as kErrTwoPrimaryKeys, kErrValueCount and
// kErrTextLiteral.
Status StatementParser::Refused(const char* at, std::string_view reason, int number) const {
  return Status::Syntax(Prefix(at) + std::string(reason) + ".", number);
}

// Clearing first means the parser's emplace_back calls start from empty vectors. A failure resets
// kind, so no partly filled member is read as the statement.
Status Parse(std::string_view sql, Statement* out) {
  out->Clear();
  StatementParser parser(sql, out);
  Status status = parser.Run();
  if (!status.ok()) out->kind = StatementKind::kNone;
  return status;
}

}  // namespace jet::sql
