// Copyright 2026 Harrowfen. All rights reserved.

#include "db/connection_string.h"

namespace ado {
namespace {

// The two prefixes differ in provider and also in the letter case of "Provider". Parsing matches
// them exactly, so text with other casing is refused.
const QString kAcePrefix = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=");
const QString kJetPrefix = QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString kPasswordClause = QStringLiteral(";JET OLEDB:Database Password=");

}  // namespace

ProviderKind ProviderKindForPath(const QString& path) {
  // right(5) of a shorter path is the whole path. For example, "db.ACCDB" gives ACE, while
  // "db.mdb" and "" give Jet.
  return path.right(5).toLower() == QLatin1String("accdb") ? ProviderKind::kAce12
                                                           : ProviderKind::kJet4;
}

ConnectionString BuildAccessConnectionString(const QString& path, const QString& password) {
  ConnectionString cs;
  cs.kind = ProviderKindForPath(path);
  cs.path = path;
  cs.password = password;
  // The password clause is always added, so an empty password ends the text with "Password=".
  cs.text = (cs.kind == ProviderKind::kAce12 ? kAcePrefix : kJetPrefix) + path + kPasswordClause +
            password;
  return cs;
}

bool ParseAccessConnectionString(const QString& text, ConnectionString* out) {
  QString rest;
  ProviderKind kind;
  if (text.startsWith(kAcePrefix)) {
    kind = ProviderKind::kAce12;
    rest = text.mid(kAcePrefix.size());
  } else if (text.startsWith(kJetPrefix)) {
    kind = ProviderKind::kJet4;
    rest = text.mid(kJetPrefix.size());
  } else {
    return false;
  }
  // The first clause splits path from password. A password containing the clause text stays whole,
  // while a path containing it ends at that point.
  const qsizetype at = rest.indexOf(kPasswordClause);
  // On every false return, *out is left untouched.
  if (at < 0) return false;
  out->text = text;
  out->kind = kind;
  out->path = rest.left(at);
  out->password = rest.mid(at + kPasswordClause.size());
  return true;
}

}  // namespace ado
