// Copyright 2026 Harrowfen. All rights reserved.
//
// The texts of the three "?" buttons of the option panel, with their exact line breaks.

#ifndef TABLOQUILL_OPTIONS_HELP_MESSAGES_H_
#define TABLOQUILL_OPTIONS_HELP_MESSAGES_H_

#include <QString>

namespace tq {

// How a text file should look, how to ask for tabs and for quoted fields (CR LF breaks).
QString SeparatorHelpText();
// How a table is named after its file, and what detecting column types does (CR LF breaks).
QString TableNameHelpText();
// What appending requires (two paragraphs joined by CR CR).
QString AppendHelpText();

}  // namespace tq

#endif  // TABLOQUILL_OPTIONS_HELP_MESSAGES_H_
