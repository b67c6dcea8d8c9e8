// Copyright 2026 Harrowfen. All rights reserved.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include "import/split_fields.h"
#include "import/text_decoding.h"
#include "import/text_lines.h"

namespace tq {
namespace {

// Copies each view into an owned string so the result can be compared with EXPECT_EQ after the
// source text is gone.
QStringList ToList(const QList<QStringView>& views) {
  QStringList out;
  for (QStringView v : views) out.append(v.toString());
  return out;
}

// Same copy for every line of a TextLines, in order.
QStringList ToList(const TextLines& lines) {
  QStringList out;
  for (qsizetype i = 0; i < lines.size(); ++i) out.append(lines[i].toString());
  return out;
}

// Brackets each entry so empty and space-only entries show in failure output: {"a", ""} prints as
// "[a][]".
std::string Show(const QStringList& list) { return ("[" + list.join("][") + "]").toStdString(); }

TEST(SplitFieldsTest, CutsAtEveryOccurrence) {
  // The separator is matched exactly and case-sensitively, left to right without overlap: "a:::b"
  // by "::" gives "a" and ":b", and "::::" gives three empty fields. An empty separator leaves the
  // line as one field, an empty line gives no fields while "," gives two, and quotes or
  // backslashes never protect a separator.
  const struct {
    QString line;
    QString separator;
    QStringList fields;
  } kCases[] = {
      {"a,,b,", ",", {"a", "", "b", ""}},
      {"a,b, c", ", ", {"a,b", "c"}},
      {"a, b , c", ", ", {"a", "b ", "c"}},
      {"a, b", ",", {"a", " b"}},
      {"a:::b", "::", {"a", ":b"}},
      {"::::", "::", {"", "", ""}},
      {"\"x, y\",z", ",", {"\"x", " y\"", "z"}},
      {"'a'\\,b", ",", {"'a'\\", "b"}},
      {",", ",", {"", ""}},
      {" ", ",", {" "}},
      {"abc", "", {"abc"}},
      {"a,b", "", {"a,b"}},
      {"", ",", {}},
      {"", "", {}},
      {"a\tb\t", "\t", {"a", "b", ""}},
      {"a{Tab}b{TAB}c", "{Tab}", {"a", "b{TAB}c"}},
      {"aAa", "A", {"a", "a"}},
      {"aaa", "A", {"aaa"}},
      {"x😀y😀", "😀", {"x", "y", ""}},
      {"ab", "abc", {"ab"}},
      {"a::b", ":b", {"a:", ""}},
      {"aab", "ab", {"a", ""}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ToList(SplitFields(c.line, c.separator)), c.fields)
        << "[" << c.line.toStdString() << "] by [" << c.separator.toStdString() << "]";
  }
}

// The output list is cleared on every call, so a reused list holds only the last line's fields;
// 40000 commas give 40001 fields.
TEST(SplitFieldsTest, ReusedListIsClearedAndHasNoFieldLimit) {
  QList<QStringView> fields;
  SplitFields(u"a,b,c", u",", &fields);
  SplitFields(u"", u",", &fields);
  EXPECT_TRUE(fields.isEmpty());

  // Far more fields than a 16-bit count holds.
  const QString line = QString(",").repeated(40000);
  SplitFields(line, u",", &fields);
  EXPECT_EQ(fields.size(), 40001);
}

TEST(TextLinesTest, CarriageReturnsGoAndLineFeedsCut) {
  // A carriage return is removed wherever it stands, not only before a line feed ("A,B\rC,D\r"
  // gives "A,BC,D"); each line feed cuts, so a trailing one yields a last empty line. Text of only
  // "\r" has no lines, and lastLineIndex is always size minus one, so -1 when empty.
  const struct {
    QString text;
    QStringList lines;
  } kCases[] = {
      {"Name,State\r\nPeter,NH\r\n", {"Name,State", "Peter,NH", ""}},
      {"A,B,C", {"A,B,C"}},
      {"A,B,C\n", {"A,B,C", ""}},
      {"A,B\rC,D\r", {"A,BC,D"}},
      {"a\r\r\nb", {"a", "b"}},
      {"\r\na", {"", "a"}},
      {"x\n\ny", {"x", "", "y"}},
      {"\n", {"", ""}},
      {"\r", {}},
      {"", {}},
  };
  for (const auto& c : kCases) {
    const TextLines lines = TextLines::FromText(c.text);
    EXPECT_EQ(ToList(lines), c.lines) << Show(c.lines);
    EXPECT_EQ(lines.lastLineIndex(), c.lines.size() - 1);
  }
}

// Each test gets its own temporary directory, removed with the fixture.
class ReadTextLinesTest : public testing::Test {
 protected:
  // Writes the bytes unchanged; writing the same name again replaces the file.
  QString Write(const QByteArray& bytes, const QString& name = "input.txt") {
    const QString path = QDir(dir_.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QTemporaryDir dir_;
};

TEST_F(ReadTextLinesTest, DecodesByMarkThenUtf8ThenWindows1252) {
  // A byte-order mark decides first; without one the bytes are tried as strict UTF-8, and any
  // invalid sequence (a broken pair, an overlong form, an encoded surrogate, a cut-short ending)
  // makes the file read as Windows-1252. Only the first mark is removed, so a second stays as
  // U+FEFF text, and a file holding just a mark has no lines.
  const struct {
    const char* what;
    QByteArray bytes;
    TextEncoding encoding;
    QStringList lines;
  } kCases[] = {
      {"UTF-8 with mark",
       "\xEF\xBB\xBFN\xC3\xA9v,\xC3\x81r\r\n",
       TextEncoding::kUtf8WithMark,
       {"Név,Ár", ""}},
      {"UTF-8", "Zo\xC3\xAB,\xE2\x82\xAC,\xF0\x9F\x98\x80\n", TextEncoding::kUtf8, {"Zoë,€,😀", ""}},
      {"ASCII", "a,b\nc,d", TextEncoding::kUtf8, {"a,b", "c,d"}},
      {"Windows-1252", "Zo\xEB;\x80;\x92;\x9F\r\n", TextEncoding::kWindows1252, {"Zoë;€;’;Ÿ", ""}},
      {"broken pair", "\xC3\x28", TextEncoding::kWindows1252, {"Ã("}},
      {"overlong", "\xC0\xAF", TextEncoding::kWindows1252, {"À¯"}},
      {"surrogate", "\xED\xA0\x80", TextEncoding::kWindows1252, {"í\u00A0€"}},
      {"cut short", "abc\xE2\x82", TextEncoding::kWindows1252, {"abcâ‚"}},
      {"UTF-16LE",
       QByteArray("\xFF\xFE"
                  "A\0,\0\xE9\0\r\0\n\0",
                  12),
       TextEncoding::kUtf16LE,
       {"A,é", ""}},
      {"UTF-16BE",
       QByteArray("\xFE\xFF"
                  "\0A\0,\x20\xAC\0\n\0B",
                  12),
       TextEncoding::kUtf16BE,
       {"A,€", "B"}},
      {"UTF-16LE, second mark is text",
       QByteArray("\xFF\xFE\xFF\xFE"
                  "A\0",
                  6),
       TextEncoding::kUtf16LE,
       {QChar(0xFEFF) + QString("A")}},
      {"UTF-8 mark only", "\xEF\xBB\xBF", TextEncoding::kUtf8WithMark, {}},
      {"empty", "", TextEncoding::kUtf8, {}},
  };
  for (const auto& c : kCases) {
    TextLines lines;
    QString error;
    ASSERT_TRUE(ReadTextLines(Write(c.bytes), &lines, &error)) << error.toStdString();
    EXPECT_EQ(lines.encoding(), c.encoding) << c.what;
    EXPECT_EQ(ToList(lines), c.lines) << c.what << ": " << Show(ToList(lines));
  }
}

// Bytes below 0x80 and from 0xA0 up keep their own code point; none of the 256 becomes U+FFFD.
TEST(TextDecodingTest, Windows1252MapsEveryByte) {
  QByteArray all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  const QString text = DecodeWindows1252(all);
  ASSERT_EQ(text.size(), 256);
  QSet<char16_t> seen;
  for (int i = 0; i < 256; ++i) {
    const char16_t c = text[i].unicode();
    if (i < 0x80 || i >= 0xA0) {
      EXPECT_EQ(c, i) << i;
    }
    EXPECT_NE(c, 0xFFFD) << i;
    seen.insert(c);
  }
  // 256 distinct results prove the mapping is one-to-one, so no two bytes decode alike.
  EXPECT_EQ(seen.size(), 256);
  // The five codes Windows leaves undefined keep their own code points.
  for (int i : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[i].unicode(), i);
  EXPECT_EQ(text[0x85], QChar(0x2026));  // horizontal ellipsis
  EXPECT_EQ(text[0x99], QChar(0x2122));  // trade mark sign
}

// 70000 CRLF lines give 70001 entries, the last empty after the final line feed; index 69999 is
// the last text line, beyond any 16-bit count.
TEST_F(ReadTextLinesTest, MoreLinesThanA16BitCount) {
  QByteArray bytes;
  const QByteArray line = "x,y,z\r\n";
  for (int i = 0; i < 70000; ++i) bytes += line;
  TextLines lines;
  QString error;
  ASSERT_TRUE(ReadTextLines(Write(bytes), &lines, &error));
  EXPECT_EQ(lines.size(), 70001);
  EXPECT_EQ(lines[69999], u"x,y,z");
  EXPECT_EQ(SplitFields(lines[69999], u",").size(), 3);
  EXPECT_TRUE(lines[70000].isEmpty());
}

// A failed read leaves the output empty even when it held lines before, and the error carries both
// the path and the system's reason.
TEST_F(ReadTextLinesTest, FailureNamesThePathAndTheReason) {
  const QString missing = QDir(dir_.path()).filePath("no such file.txt");
  TextLines lines = TextLines::FromText("left over");
  QString error;
  EXPECT_FALSE(ReadTextLines(missing, &lines, &error));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();
  EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();

  error.clear();
  // A directory path fails too, with its path in the error.
  EXPECT_FALSE(ReadTextLines(dir_.path(), &lines, &error));
  EXPECT_TRUE(error.contains(dir_.path())) << error.toStdString();

  if (geteuid() != 0) {  // root reads everything
    const QString locked = Write("secret", "locked.txt");
    // Clearing every permission bit makes opening fail for a user other than root.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    error.clear();
    EXPECT_FALSE(ReadTextLines(locked, &lines, &error));
    EXPECT_TRUE(error.contains("locked.txt")) << error.toStdString();
  }
}

}  // namespace
}  // namespace tq
