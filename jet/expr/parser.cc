// Copyright 2026 Harrowfen. All rights reserved.
//
// Tokens and a recursive-descent parser, lowest precedence first:
//   Xor < Or < And < Not < comparisons (= <> < > <= >= Like Is Between In)
//   < & < + - < Mod < \ < * / < unary - < ^

#include <algorithm>
#include <cctype>
#include <cmath>

#include "expr/expression.h"
#include "expr/node.h"

namespace jet::expr {

namespace {

// The one limit serves two checks: the parser's own recursion through the nesting levels (depth_)
// and, after parsing, the height of the finished tree (max_depth_ in Run).
constexpr int kMaxDepth = 200;

// The tokenizer keeps exactly one token of lookahead in tok_, and each parse level inspects its
// kind and text before consuming it with Next().
enum class Tok : uint8_t {
  kEnd,
  kNumber,
  kText,
  kDate,
  kName,     // a bare word
  kBracket,  // [name]
  kOp,       // & + - * / \ ^ = <> < > <= >= ( ) ,
};

// text is a view into the parser's input, so it stays valid only while that text lives; at is the
// byte offset where the token starts, reported one-based in error messages.
struct Token {
  Tok kind = Tok::kEnd;
  std::string_view text;  // the word, bracket contents or operator
  Val value;              // numbers, texts, dates
  size_t at = 0;
};

// Compares byte by byte after tolower, so lengths must match exactly: "xor" matches "Xor" but "Xor
// " does not.
bool Is(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) !=
        std::tolower(static_cast<unsigned char>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Builds the tree bottom-up: every Parse method leaves the index of its subtree's root in *out,
// and a node is appended only after its children, so a child's index is always lower than its
// parent's. Function, Between and In operands live in out_->args_ as a contiguous span named by
// first and count.
class Parser {
 public:
  Parser(std::string_view text, const ColumnLookup& lookup, const CompileOptions& options,
         Expression* out)
      : s_(text), lookup_(lookup), options_(options), out_(out) {}

  // The depth check comes after a successful parse because Add measures tree height; a flat chain
  // such as a+a+...+a stays shallow in recursion but still grows one level per operator. root_ is
  // written only when every check passes.
  Status Run() {
    JET_RETURN_IF_ERROR(Next());
    int root = -1;
    JET_RETURN_IF_ERROR(ParseXor(&root));
    if (tok_.kind != Tok::kEnd) return Unexpected();
    if (max_depth_ > kMaxDepth) return Error("is nested too deeply");
    out_->root_ = root;
    return Status::OK();
  }

 private:
  using Op = Expression::Op;

  Status Error(const std::string& what) const {
    return Status::Syntax("The expression \"" + std::string(s_) + "\" " + what + ".");
  }
  // At the end of input there is no token to quote. Otherwise tok_.at + 1 gives a one-based
  // position, so a bad token at offset 0 is reported as character 1.
  Status Unexpected() const {
    if (tok_.kind == Tok::kEnd) return Error("ends too early");
    return Error("has \"" + std::string(tok_.text) + "\" where it cannot stand (at character " +
                 std::to_string(tok_.at + 1) + ")");
  }
  Status Unsupported(const std::string& what) const {
    return Status::NotSupported("The expression \"" + std::string(s_) + "\" uses " + what +
                                ", which this engine does not compute.");
  }

  // Whitespace is skipped first and tok_ is reset, so at the end of the text tok_ is a kEnd token
  // with OK status rather than an error. A number may begin with a point only when a digit follows
  // it, as in ".5".
  Status Next() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    tok_ = Token();
    tok_.at = i_;
    if (i_ >= s_.size()) return Status::OK();
    const char c = s_[i_];
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      return NumberToken();
    }
    if (c == '"' || c == '\'') return TextToken(c);
    // The date text between the two hashes goes to ParseDate; the token text keeps the hashes, so
    // "#1/2/2024#" is quoted whole in errors.
    if (c == '#') {
      size_t end = s_.find('#', i_ + 1);
      if (end == std::string_view::npos) return Error("has a date that is not closed with #");
      double days = 0;
      if (!ParseDate(s_.substr(i_ + 1, end - i_ - 1), &days)) {
        return Error("has a date Access would not read: #" +
                     std::string(s_.substr(i_ + 1, end - i_ - 1)) + "#");
      }
      tok_.kind = Tok::kDate;
      tok_.value = Val::Date(days);
      tok_.text = s_.substr(i_, end + 1 - i_);
      i_ = end + 1;
      return Status::OK();
    }
    // The first ']' closes the name and there is no escape, so a name cannot contain ']'. The
    // brackets are not part of the token text, and "[]" yields an empty name that is passed on to
    // the column lookup.
    if (c == '[') {
      size_t end = s_.find(']', i_ + 1);
      if (end == std::string_view::npos) return Error("has a name that is not closed with ]");
      tok_.kind = Tok::kBracket;
      tok_.text = s_.substr(i_ + 1, end - i_ - 1);
      i_ = end + 1;
      return Status::OK();
    }
    // Bytes of 0x80 and above count as word characters, so a UTF-8 encoded name stays in one
    // token.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
        static_cast<unsigned char>(c) >= 0x80) {
      size_t start = i_;
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                                static_cast<unsigned char>(s_[i_]) >= 0x80)) {
        ++i_;
      }
      tok_.kind = Tok::kName;
      tok_.text = s_.substr(start, i_ - start);
      return Status::OK();
    }
    // The two-character operators are tried before the single characters; otherwise "<=" would
    // split into "<" and "=".
    static const char* const kTwo[] = {"<>", "<=", ">="};
    for (const char* two : kTwo) {
      if (s_.substr(i_, 2) == two) {
        tok_.kind = Tok::kOp;
        tok_.text = s_.substr(i_, 2);
        i_ += 2;
        return Status::OK();
      }
    }
    if (std::string_view("&+-*/\\^=<>(),").find(c) != std::string_view::npos) {
      tok_.kind = Tok::kOp;
      tok_.text = s_.substr(i_, 1);
      ++i_;
      return Status::OK();
    }
    // A '.' reaching this point has no digit after it, because ".5" was already taken as a number.
    if (c == '!' || c == '.')
      return Unsupported("a reference to another object (\"" + std::string(1, c) + "\")");
    return Error("has a character it cannot read (\"" + std::string(1, c) + "\" at character " +
                 std::to_string(i_ + 1) + ")");
  }

  // An exponent is consumed only when a digit follows 'e' or its sign, so "2e" reads as the number
  // 2 and then leaves "e" for the next token.
  Status NumberToken() {
    size_t start = i_;
    bool real = false;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    if (i_ < s_.size() && s_[i_] == '.') {
      real = true;
      ++i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      size_t e = i_ + 1;
      if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
      if (e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[e]))) {
        real = true;
        i_ = e;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      }
    }
    tok_.kind = Tok::kNumber;
    tok_.text = s_.substr(start, i_ - start);
    double v = 0;
    if (!ParseNumber(tok_.text, &v)) return Error("has a number it cannot read");
    // Whole numbers within Long are Long; others are Double, as Access types literals.
    if (!real && v <= 2147483647.0) {
      tok_.value = Val::Int(static_cast<int64_t>(v));
    } else {
      tok_.value = Val::Double(v);
    }
    return Status::OK();
  }

  // The text may open with either quote character and must close with the same one. A doubled
  // quote inside stands for one, so 'it''s' yields it's; the token text keeps the quotes and the
  // value holds the unescaped text.
  Status TextToken(char quote) {
    std::string text;
    size_t k = i_ + 1;
    while (true) {
      if (k >= s_.size()) return Error("has a text that is not closed");
      if (s_[k] == quote) {
        if (k + 1 < s_.size() && s_[k + 1] == quote) {
          text.push_back(quote);
          k += 2;
          continue;
        }
        break;
      }
      text.push_back(s_[k++]);
    }
    tok_.kind = Tok::kText;
    tok_.text = s_.substr(i_, k + 1 - i_);
    tok_.value = Val::Text(text);
    i_ = k + 1;
    return Status::OK();
  }

  bool AtOp(std::string_view op) const { return tok_.kind == Tok::kOp && tok_.text == op; }
  bool AtWord(std::string_view word) const {
    return tok_.kind == Tok::kName && Is(tok_.text, word);
  }

  // Adds a node; its depth (the longest path below it) is kept to bound evaluation's
  // recursion, since chains like a+a+...+a grow deep without any parentheses.
  int Add(Expression::Node n) {
    // The depth of a leaf is 1 and each node is one more than its deepest child: in a+b+c the
    // leaves are 1, a+b is 2 and the root is 3.
    int d = 0;
    auto deeper = [&](int child) {
      if (child >= 0) d = std::max(d, depths_[child]);
    };
    deeper(n.a);
    deeper(n.b);
    // The argument span must already be in args_ before Add is called, or the depths of the
    // Between bounds, In items and call arguments would be missed.
    for (int k = 0; k < n.count; ++k) deeper(out_->args_[n.first + k]);
    out_->nodes_.push_back(std::move(n));
    // depths_ runs in step with nodes_, so depths_[k] is the height of node k.
    depths_.push_back(d + 1);
    if (d + 1 > max_depth_) max_depth_ = d + 1;
    return static_cast<int>(out_->nodes_.size() - 1);
  }
  int Binary(Op op, int a, int b) {
    Expression::Node n;
    n.op = op;
    n.a = a;
    n.b = b;
    return Add(std::move(n));
  }

  // The count goes back down on every return path, error returns included. Only ParseXor, a
  // leading Not, a leading sign and ParsePrimary take a guard, and every parenthesis or argument
  // list passes through ParseXor and ParsePrimary.
  struct DepthGuard {
    explicit DepthGuard(int* d) : depth(d) { ++*depth; }
    ~DepthGuard() { --*depth; }
    int* depth;
  };

  // This is the entry point for a whole expression, a parenthesized group and each argument. Eqv
  // and Imp bind even more loosely than Xor, so they can only appear where this loop stops.
  Status ParseXor(int* out) {
    DepthGuard guard(&depth_);
    if (depth_ > kMaxDepth) return Error("is nested too deeply");
    JET_RETURN_IF_ERROR(ParseOr(out));
    while (AtWord("Xor")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseOr(&rhs));
      *out = Binary(Op::kXor, *out, rhs);
    }
    if (AtWord("Eqv") || AtWord("Imp"))
      return Unsupported("the operator " + std::string(tok_.text));
    return Status::OK();
  }

  // Each binary level loops, so operators of equal rank group to the left: "a Or b Or c" becomes
  // Or(Or(a, b), c).
  Status ParseOr(int* out) {
    JET_RETURN_IF_ERROR(ParseAnd(out));
    while (AtWord("Or")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseAnd(&rhs));
      *out = Binary(Op::kOr, *out, rhs);
    }
    return Status::OK();
  }

  Status ParseAnd(int* out) {
    JET_RETURN_IF_ERROR(ParseNot(out));
    while (AtWord("And")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseNot(&rhs));
      *out = Binary(Op::kAnd, *out, rhs);
    }
    return Status::OK();
  }

  // Not ranks below the comparisons, so "Not a = b" becomes Not(a = b). Recursing allows stacked
  // forms, as in "Not Not x". This builds a separate kNot node and does not set the node's negate
  // flag.
  Status ParseNot(int* out) {
    if (AtWord("Not")) {
      DepthGuard guard(&depth_);
      if (depth_ > kMaxDepth) return Error("is nested too deeply");
      JET_RETURN_IF_ERROR(Next());
      // "Not Like 'x'", "Not In (...)", "Not Between": a rule on the column's value.
      int inner = -1;
      JET_RETURN_IF_ERROR(ParseNot(&inner));
      Expression::Node n;
      n.op = Op::kNot;
      n.a = inner;
      *out = Add(std::move(n));
      return Status::OK();
    }
    return ParseComparison(out);
  }

  bool AtComparison() const {
    if (tok_.kind == Tok::kOp) {
      return tok_.text == "=" || tok_.text == "<>" || tok_.text == "<" || tok_.text == ">" ||
             tok_.text == "<=" || tok_.text == ">=";
    }
    return AtWord("Like") || AtWord("Is") || AtWord("Between") || AtWord("In");
  }

  // Builds a column node for options_.subject_column and records that column among the ones the
  // expression reads, as a named column would be.
  int Subject() {
    Expression::Node n;
    n.op = Op::kColumn;
    n.column = options_.subject_column;
    NoteColumn(n.column);
    return Add(std::move(n));
  }

  // The loop handles chains left to right, so "a = b = c" becomes Eq(Eq(a, b), c).
  Status ParseComparison(int* out) {
    // A validation rule may leave out the column it compares: "> 0", "Is Not Null".
    if (options_.subject_column >= 0 && AtComparison()) {
      *out = Subject();
    } else {
      JET_RETURN_IF_ERROR(ParseConcat(out));
    }
    while (AtComparison()) {
      // Only Null may follow Is or Is Not; "x Is 5" stops with an unexpected-token error.
      if (AtWord("Is")) {
        JET_RETURN_IF_ERROR(Next());
        bool negate = false;
        if (AtWord("Not")) {
          negate = true;
          JET_RETURN_IF_ERROR(Next());
        }
        if (!AtWord("Null")) return Unexpected();
        JET_RETURN_IF_ERROR(Next());
        Expression::Node n;
        n.op = Op::kIsNull;
        n.a = *out;
        n.negate = negate;
        *out = Add(std::move(n));
        continue;
      }
      // The bounds are parsed at the & level, so the And after the low bound is read as Between's
      // separator. Thus "x Between 1 And 5 And y" becomes And(Between(x, 1, 5), y).
      if (AtWord("Between")) {
        JET_RETURN_IF_ERROR(Next());
        int low = -1, high = -1;
        JET_RETURN_IF_ERROR(ParseConcat(&low));
        if (!AtWord("And")) return Unexpected();
        JET_RETURN_IF_ERROR(Next());
        JET_RETURN_IF_ERROR(ParseConcat(&high));
        Expression::Node n;
        n.op = Op::kBetween;
        n.a = *out;
        // low and high are pushed into args_ before Add so that Add sees their depths.
        n.first = static_cast<int>(out_->args_.size());
        n.count = 2;
        out_->args_.push_back(low);
        out_->args_.push_back(high);
        *out = Add(std::move(n));
        continue;
      }
      // Each list item is a full expression. "In ()" parses without error as an empty list and is
      // then rejected here.
      if (AtWord("In")) {
        JET_RETURN_IF_ERROR(Next());
        std::vector<int> items;
        JET_RETURN_IF_ERROR(ParseArgs(&items));
        if (items.empty()) return Error("has an empty In list");
        Expression::Node n;
        n.op = Op::kIn;
        n.a = *out;
        n.first = static_cast<int>(out_->args_.size());
        n.count = static_cast<int>(items.size());
        out_->args_.insert(out_->args_.end(), items.begin(), items.end());
        *out = Add(std::move(n));
        continue;
      }
      // AtComparison has already ruled out everything but Like and the six symbol operators, so
      // the last branch of the chain can only be ">=".
      Op op = Op::kLike;
      if (!AtWord("Like")) {
        const std::string_view t = tok_.text;
        op = t == "="    ? Op::kEq
             : t == "<>" ? Op::kNe
             : t == "<"  ? Op::kLt
             : t == ">"  ? Op::kGt
             : t == "<=" ? Op::kLe
                         : Op::kGe;
      }
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseConcat(&rhs));
      *out = Binary(op, *out, rhs);
    }
    return Status::OK();
  }

  // & ranks below + and -, so "a & b + c" becomes a & (b + c).
  Status ParseConcat(int* out) {
    JET_RETURN_IF_ERROR(ParseAdditive(out));
    while (AtOp("&")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseAdditive(&rhs));
      *out = Binary(Op::kConcat, *out, rhs);
    }
    return Status::OK();
  }

  Status ParseAdditive(int* out) {
    JET_RETURN_IF_ERROR(ParseMod(out));
    while (AtOp("+") || AtOp("-")) {
      Op op = AtOp("+") ? Op::kAdd : Op::kSub;
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseMod(&rhs));
      *out = Binary(op, *out, rhs);
    }
    return Status::OK();
  }

  Status ParseMod(int* out) {
    JET_RETURN_IF_ERROR(ParseIntDiv(out));
    while (AtWord("Mod")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseIntDiv(&rhs));
      *out = Binary(Op::kMod, *out, rhs);
    }
    return Status::OK();
  }

  Status ParseIntDiv(int* out) {
    JET_RETURN_IF_ERROR(ParseMultiplicative(out));
    while (AtOp("\\")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseMultiplicative(&rhs));
      *out = Binary(Op::kIntDiv, *out, rhs);
    }
    return Status::OK();
  }

  Status ParseMultiplicative(int* out) {
    JET_RETURN_IF_ERROR(ParseUnary(out));
    while (AtOp("*") || AtOp("/")) {
      Op op = AtOp("*") ? Op::kMul : Op::kDiv;
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      JET_RETURN_IF_ERROR(ParseUnary(&rhs));
      *out = Binary(op, *out, rhs);
    }
    return Status::OK();
  }

  // A unary sign binds looser than ^, so "-2 ^ 2" becomes Neg(Pow(2, 2)). A plus sign adds no
  // node, and "--x" becomes Neg(Neg(x)).
  Status ParseUnary(int* out) {
    if (AtOp("-") || AtOp("+")) {
      DepthGuard guard(&depth_);
      if (depth_ > kMaxDepth) return Error("is nested too deeply");
      bool minus = AtOp("-");
      JET_RETURN_IF_ERROR(Next());
      int inner = -1;
      JET_RETURN_IF_ERROR(ParseUnary(&inner));
      if (!minus) {
        *out = inner;
        return Status::OK();
      }
      Expression::Node n;
      n.op = Op::kNeg;
      n.a = inner;
      *out = Add(std::move(n));
      return Status::OK();
    }
    return ParsePower(out);
  }

  // The loop groups ^ to the left: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2, which is 64.
  Status ParsePower(int* out) {
    JET_RETURN_IF_ERROR(ParsePrimary(out));
    while (AtOp("^")) {
      JET_RETURN_IF_ERROR(Next());
      int rhs = -1;
      // -2 ^ 2 is -4, 2 ^ -1 is 0.5: a sign right of ^ belongs to the exponent.
      if (AtOp("-") || AtOp("+")) {
        JET_RETURN_IF_ERROR(ParseUnary(&rhs));
      } else {
        JET_RETURN_IF_ERROR(ParsePrimary(&rhs));
      }
      *out = Binary(Op::kPow, *out, rhs);
    }
    return Status::OK();
  }

  // A linear scan keeps columns_ free of duplicates, in the order the columns are first read.
  void NoteColumn(int column) {
    for (int c : out_->columns_) {
      if (c == column) return;
    }
    out_->columns_.push_back(column);
  }

  // When lookup_ is empty, every name is reported as missing. A negative index from lookup_ also
  // means the name is unknown.
  Status ColumnNode(std::string_view name, int* out) {
    int column = lookup_ ? lookup_(name) : -1;
    if (column < 0) {
      return Status::NotFound("The expression \"" + std::string(s_) + "\" names a column \"" +
                              std::string(name) + "\" the table does not have.");
    }
    NoteColumn(column);
    Expression::Node n;
    n.op = Op::kColumn;
    n.column = column;
    *out = Add(std::move(n));
    return Status::OK();
  }

  // "(a, b, c)" after a function name or In.
  Status ParseArgs(std::vector<int>* args) {
    if (!AtOp("(")) return Unexpected();
    JET_RETURN_IF_ERROR(Next());
    // Empty parentheses leave args untouched.
    if (AtOp(")")) return Next();
    while (true) {
      int arg = -1;
      // A trailing comma, as in "f(a,)", fails here, because ")" cannot start an expression.
      JET_RETURN_IF_ERROR(ParseXor(&arg));
      args->push_back(arg);
      if (AtOp(")")) return Next();
      if (!AtOp(",")) return Unexpected();
      JET_RETURN_IF_ERROR(Next());
    }
  }

  Status ParsePrimary(int* out) {
    DepthGuard guard(&depth_);
    if (depth_ > kMaxDepth) return Error("is nested too deeply");
    switch (tok_.kind) {
      case Tok::kNumber:
      case Tok::kText:
      case Tok::kDate: {
        Expression::Node n;
        n.op = Op::kConst;
        n.value = tok_.value;
        *out = Add(std::move(n));
        return Next();
      }
      case Tok::kBracket: {
        std::string_view name = tok_.text;
        JET_RETURN_IF_ERROR(Next());
        // A bracketed name followed by "(" is refused rather than read as a column.
        if (AtOp("(")) return Unsupported("a call through a name in brackets");
        return ColumnNode(name, out);
      }
      case Tok::kOp:
        // Parentheses add no node: "(a)" yields the index of a itself, and only the depth counter
        // notes the nesting.
        if (AtOp("(")) {
          JET_RETURN_IF_ERROR(Next());
          JET_RETURN_IF_ERROR(ParseXor(out));
          if (!AtOp(")")) return Unexpected();
          return Next();
        }
        return Unexpected();
      case Tok::kName:
        return NamePrimary(out);
      case Tok::kEnd:
        break;
    }
    return Unexpected();
  }

  // The constant words are matched case-insensitively. The operator keywords cannot serve as bare
  // column names, so "And" at this point is a syntax error. Any other word is a column unless "("
  // follows it.
  Status NamePrimary(int* out) {
    const std::string_view word = tok_.text;
    if (Is(word, "True") || Is(word, "False") || Is(word, "Null")) {
      Expression::Node n;
      n.op = Op::kConst;
      n.value = Is(word, "Null") ? Val::Null() : Val::Bool(Is(word, "True"));
      *out = Add(std::move(n));
      return Next();
    }
    static const char* const kReserved[] = {"And", "Or",   "Not", "Xor",     "Eqv", "Imp",
                                            "Mod", "Like", "Is",  "Between", "In"};
    for (const char* r : kReserved) {
      if (Is(word, r)) return Unexpected();
    }
    JET_RETURN_IF_ERROR(Next());
    if (!AtOp("(")) return ColumnNode(word, out);  // a column named without brackets
    Func func;
    int min_args = 0, max_args = 0;
    // The name is validated before the arguments are parsed, so an unknown function fails before
    // any of its arguments are checked.
    if (!FindFunction(word, &func, &min_args, &max_args)) {
      return Unsupported("the function " + std::string(word) + "()");
    }
    // The arguments are gathered in a local vector and appended only after ParseArgs returns.
    // Nested calls push their own spans into args_ first, which keeps each span contiguous; In
    // uses the same approach.
    std::vector<int> args;
    JET_RETURN_IF_ERROR(ParseArgs(&args));
    const int n_args = static_cast<int>(args.size());
    if (n_args < min_args || n_args > max_args) {
      return Error("calls " + std::string(word) + "() with " + std::to_string(n_args) +
                   " arguments");
    }
    Expression::Node n;
    n.op = Op::kCall;
    n.func = func;
    n.first = static_cast<int>(out_->args_.size());
    n.count = n_args;
    out_->args_.insert(out_->args_.end(), args.begin(), args.end());
    *out = Add(std::move(n));
    return Status::OK();
  }

  // s_ views the text that Compile copied into the Expression being built. lookup_ and options_
  // are references, so the Parser must not outlive the caller's objects.
  std::string_view s_;
  const ColumnLookup& lookup_;
  const CompileOptions& options_;
  Expression* out_;
  size_t i_ = 0;
  Token tok_;
  // depth_ is the current recursion count; depths_ and max_depth_ measure the tree that has been
  // built.
  int depth_ = 0;
  std::vector<int> depths_;  // per node
  int max_depth_ = 0;
};

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// Parsing fills a local Expression that is moved into *out only on success, so a failed compile
// leaves *out as it was. The text is copied into e.text_ before the Parser is made, so token views
// point into that copy.
Status Expression::Compile(std::string_view text, const ColumnLookup& lookup,
                           const CompileOptions& options, Expression* out) {
  Expression e;
  e.text_.assign(text);
  Parser parser(e.text_, lookup, options, &e);
  JET_RETURN_IF_ERROR(parser.Run());
  *out = std::move(e);
  return Status::OK();
}

std::string EvalErrorMessage(EvalError e, std::string_view what) {
  return std::string(what) + " cannot be computed (" + EvalErrorText(e) + ").";
}

}  // namespace jet::expr
