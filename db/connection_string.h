// Copyright 2026 Harrowfen. All rights reserved.
//
// The OLE DB connection string of an Access database, kept together with the parts it was
// built from. The text is shown and handed on exactly as the program has always built it;
// the connection itself opens the engine from the parts, so no character in a path or a
// password (a semicolon, a second "Password=" clause) can change which file opens or which
// password is tried.

#ifndef TABLOQUILL_DB_CONNECTION_STRING_H_
#define TABLOQUILL_DB_CONNECTION_STRING_H_

#include <QString>

namespace ado {

enum class ProviderKind { kJet4, kAce12 };

struct ConnectionString {
  QString text;       // the full connection string, verbatim
  ProviderKind kind;  // chosen from the path's last five characters
  QString path;       // the database path, verbatim
  QString password;   // the database password, verbatim (may be empty)
};

// ACE when the last five characters of the path, lower-cased, are "accdb"; Jet otherwise.
ProviderKind ProviderKindForPath(const QString& path);

// Builds the connection string for a path and password.
ConnectionString BuildAccessConnectionString(const QString& path, const QString& password);

// Parses a connection string in one of the two forms BuildAccessConnectionString makes.
// The path runs up to the first password clause; everything after it is the password.
// Returns false for any other text.
bool ParseAccessConnectionString(const QString& text, ConnectionString* out);

}  // namespace ado

#endif  // TABLOQUILL_DB_CONNECTION_STRING_H_
