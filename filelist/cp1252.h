// Copyright 2026 Harrowfen. All rights reserved.
//
// Single characters to and from their Windows-1252 code values. Names and the stored sample
// list are measured in these codes, not in Unicode code points.

#ifndef TABLOQUILL_FILELIST_CP1252_H_
#define TABLOQUILL_FILELIST_CP1252_H_

#include <QChar>

namespace tq::cp1252 {

// The code of `c` (0 to 255), or 63 ("?") when the code page cannot represent it, as the
// platform's conversion does. The five unassigned codes map to the matching C1 controls.
int Encode(QChar c);

// The character of code `code` (0 to 255).
QChar Decode(int code);

}  // namespace tq::cp1252

#endif  // TABLOQUILL_FILELIST_CP1252_H_
