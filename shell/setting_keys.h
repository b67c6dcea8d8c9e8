// Copyright 2026 Harrowfen. All rights reserved.
//
// The names of the program's settings and the default each reader supplies when a key has
// never been written. A setting is named after the control that holds it.

#ifndef TABLOQUILL_SHELL_SETTING_KEYS_H_
#define TABLOQUILL_SHELL_SETTING_KEYS_H_

#include <QStringView>
#include <QVariant>

namespace tq::setting_keys {

inline constexpr char kDatabase[] = "Database";      // path of the database file
inline constexpr char kPassword[] = "Password";      // database password (secret store only)
inline constexpr char kOption1[] = "Option1";        // mode: create new table
inline constexpr char kOption2[] = "Option2";        // mode: append to existing table
inline constexpr char kOption3[] = "Option3";        // column names from the first line
inline constexpr char kOption4[] = "Option4";        // column names typed by the user
inline constexpr char kOption5[] = "Option5";        // separator: comma-space
inline constexpr char kOption6[] = "Option6";        // separator: comma
inline constexpr char kOption7[] = "Option7";        // separator: other text
inline constexpr char kOption8[] = "Option8";        // table naming: prefix
inline constexpr char kOption9[] = "Option9";        // table naming: file name
inline constexpr char kCheck2[] = "Check2";          // ignore first line when appending
inline constexpr char kCheck3[] = "Check3";          // fields may be enclosed in double quotes
inline constexpr char kCheck4[] = "Check4";          // detect column types
inline constexpr char kText2[] = "Text2";            // table-name prefix
inline constexpr char kText3[] = "Text3";            // "Other" separator text
inline constexpr char kExtension[] = "Extension";    // extension filter of folder adds
inline constexpr char kLastFolder[] = "LastFolder";  // last folder chosen
inline constexpr char kSnapshot[] = "Snapshot";      // scrambled list of sample files

// The default a reader supplies for a known key, typed as the readers supply it: the
// option buttons default to the numbers 1 or 0, "Snapshot" to the Boolean false, the texts
// to their text. An unknown key gives an invalid QVariant (empty text when converted).
QVariant DefaultFor(QStringView key);

}  // namespace tq::setting_keys

#endif  // TABLOQUILL_SHELL_SETTING_KEYS_H_
