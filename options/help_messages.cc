// Copyright 2026 Harrowfen. All rights reserved.

#include "options/help_messages.h"

namespace tq {

// Shown by PushButton6 in the separation frame. The "{TAB}" it tells users to type is the exact,
// case-sensitive text that ResolveSeparator turns into a tab, and its last sentence quotes
// Check3's caption, so these texts change together.
QString SeparatorHelpText() {
  return QStringLiteral(
      "Text files should look like this:\r\n\r\n"
      "Name,State\r\n"
      "Peter,NH\r\n"
      "Jane,MA\r\n\r\n"
      "To import tab-delimited text files, input {TAB} in \"Other\" textbox\r\n\r\n"
      "If fields that hold a separator are enclosed in double quotes (\"Smith, John\"), tick "
      "\"Fields may be enclosed in double quotes\"");
}

// Shown by PushButton11 in the table name frame; it quotes the caption of Check4, "Detect column
// types", word for word.
QString TableNameHelpText() {
  return QStringLiteral(
      "If the filename of the file being importanted is peter.txt then peter will be the name "
      "of the table created in MS Access.\r\n\r\n"
      "If \"Detect column types\" is ticked, columns whose values are all numbers, dates or "
      "Yes/No become Number, Date/Time or Yes/No columns instead of Text.");
}

// Shown by PushButton8 in the append frame. Its two paragraphs are joined by CR CR, not CR LF as
// in the other two texts.
QString AppendHelpText() {
  return QStringLiteral(
      "If you are using the \"Append\" feature, make sure the number of columns in the text "
      "file match the number of columns in the table.\r\r"
      "Also when appending, the data types (such as Text, Memo, Number, Date/Time, etc.) of "
      "the text file and table must be the same. In other words, you can't import characters "
      "in a text file to a Number field in MS Access");
}

}  // namespace tq
