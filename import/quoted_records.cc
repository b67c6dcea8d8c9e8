// Copyright 2026 Harrowfen. All rights reserved.

#include "import/quoted_records.h"

#include <algorithm>

namespace tq {

// A separator containing a double quote turns quoting off, so quotes are then plain text. Empty
// text ends at once.
QuotedRecordReader::QuotedRecordReader(QStringView text, QStringView separator)
    : text_(text),
      separator_(separator),
      quoting_(!separator.contains(u'"')),
      ended_(text.isEmpty()) {}

// Compares the whole separator in UTF-16 units. An empty separator, or one running past the end,
// never matches.
bool QuotedRecordReader::SeparatorAt(qsizetype i) const {
  const qsizetype m = separator_.size();
  if (m == 0 || i + m > text_.size()) return false;
  const char16_t* const t = text_.utf16() + i;
  const char16_t* const s = separator_.utf16();
  return t[0] == s[0] && std::equal(s + 1, s + m, t + 1);
}

// Space, tab and carriage return count as blanks around quoted fields, unless a separator starts
// there. With a tab separator, a tab is a separator.
bool QuotedRecordReader::BlankAt(qsizetype i) const {
  const char16_t c = text_[i].unicode();
  return (c == u' ' || c == u'\t' || c == u'\r') && !SeparatorAt(i);
}

void QuotedRecordReader::ToScratch(Piece* piece) {
  if (piece->inScratch) return;
  const qsizetype begin = scratch_.size();
  scratch_.append(text_.sliced(piece->begin, piece->size));
  *piece = Piece{begin, piece->size, true};
}

// A piece grows in place while each range follows on directly in text_. Otherwise it moves to
// scratch_. For example, "a""b" gives the ranges a" and b, which are not adjacent, and the result
// is a"b in scratch.
void QuotedRecordReader::Append(qsizetype from, qsizetype to, Piece* piece) {
  if (from == to) return;
  if (!piece->inScratch && piece->size == 0) piece->begin = from;
  if (!piece->inScratch && piece->begin + piece->size == from) {
    piece->size += to - from;  // still one piece of the text
    return;
  }
  ToScratch(piece);
  scratch_.append(text_.sliced(from, to - from));
  piece->size += to - from;
}

// Reads up to a line feed, a separator or the end. Carriage returns inside are dropped, so
// "ab\rcd" gives abcd.
void QuotedRecordReader::ReadPlain(Piece* piece) {
  const char16_t* const t = text_.utf16();
  const qsizetype n = text_.size();
  const bool hasSeparator = !separator_.isEmpty();
  const char16_t first = hasSeparator ? separator_[0].unicode() : 0;
  qsizetype i = pos_;
  qsizetype from = i;
  for (;;) {
    while (i < n) {
      const char16_t c = t[i];
      if (c == u'\n' || c == u'\r') break;
      if (hasSeparator && c == first && SeparatorAt(i)) break;
      ++i;
    }
    Append(from, i, piece);
    if (i == n || t[i] != u'\r') break;
    // Carriage returns are dropped; the field goes on behind them unless it ends there.
    while (i < n && t[i] == u'\r') ++i;
    from = i;
    if (i == n || t[i] == u'\n' || SeparatorAt(i)) break;
  }
  pos_ = i;
}

// Line feeds inside quotes advance line_. When the text ends inside the quotes, the line where the
// quote opened is kept for the report.
bool QuotedRecordReader::ReadQuoted(qsizetype quote, Piece* piece) {
  const char16_t* const t = text_.utf16();
  const qsizetype n = text_.size();
  const qsizetype openLine = line_;
  qsizetype p = quote + 1;
  *piece = Piece{p, 0, false};
  for (;;) {
    qsizetype k = p;
    while (k < n && t[k] != u'"') {
      if (t[k] == u'\n') ++line_;
      ++k;
    }
    if (k == n) {
      unclosed_line_ = openLine;
      return false;
    }
    const bool doubled = k + 1 < n && t[k + 1] == u'"';
    Append(p, doubled ? k + 1 : k, piece);  // a doubled quote keeps one of its two
    if (!doubled) {
      pos_ = k + 1;
      return true;
    }
    p = k + 2;
  }
}

bool QuotedRecordReader::Next(QList<QStringView>* fields) {
  fields->clear();
  pieces_.clear();
  scratch_.clear();
  if (ended_) return false;
  const char16_t* const t = text_.utf16();
  const qsizetype n = text_.size();
  record_line_ = line_;

  // An empty record (nothing but carriage returns before its end) has no fields; a text
  // of nothing but carriage returns has no records at all, as it has no lines.
  qsizetype q = pos_;
  while (q < n && t[q] == u'\r') ++q;
  // Only carriage returns remain. After earlier records this is one empty record; for example,
  // "a\n" gives "a" and then an empty record.
  if (q == n) {
    ended_ = true;
    const bool any = pos_ != 0;
    pos_ = n;
    return any;
  }
  if (t[q] == u'\n') {
    pos_ = q + 1;
    ++line_;
    return true;
  }

  for (;;) {
    Piece piece{pos_, 0, false};
    q = pos_;
    if (quoting_) {
      while (q < n && BlankAt(q)) ++q;
    }
    // Leading blanks are skipped. Blanks after the closing quote are dropped when the field ends
    // there.
    if (quoting_ && q < n && t[q] == u'"') {
      if (!ReadQuoted(q, &piece)) {
        ended_ = true;
        pieces_.clear();
        return false;
      }
      qsizetype r = pos_;
      while (r < n && BlankAt(r)) ++r;
      if (r == n || t[r] == u'\n' || SeparatorAt(r)) {
        pos_ = r;
      } else {
        ReadPlain(&piece);  // text after the closing quote stays part of the field
      }
    } else {
      ReadPlain(&piece);
    }
    pieces_.push_back(piece);
    if (pos_ == n || t[pos_] == u'\n') break;
    pos_ += separator_.size();  // ReadPlain stops only at a separator otherwise
  }
  if (pos_ == n) {
    ended_ = true;
  } else {
    ++pos_;
    ++line_;
  }

  // Views are made only after every append, since appending may move scratch_. They stay valid
  // until the next call.
  fields->reserve(static_cast<qsizetype>(pieces_.size()));
  const QStringView scratch(scratch_);
  for (const Piece& piece : pieces_) {
    fields->append(piece.inScratch ? scratch.sliced(piece.begin, piece.size)
                                   : text_.sliced(piece.begin, piece.size));
  }
  return true;
}

}  // namespace tq
