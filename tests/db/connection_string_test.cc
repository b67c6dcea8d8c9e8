// Copyright 2026 Harrowfen. All rights reserved.

#include "db/connection_string.h"

#include <gtest/gtest.h>

namespace ado {
namespace {

struct Case {
  const char* path;
  const char* password;
  const char* text;
  ProviderKind kind;
};

TEST(ConnectionStringTest, TemplatesAndProviderChoice) {
  const Case cases[] = {
      {"C:\\Data\\Sales.ACCDB", "",
       "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\Data\\Sales.ACCDB;JET OLEDB:Database "
       "Password=",
       ProviderKind::kAce12},
      {"C:\\Data\\Old.mdb", "",
       "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Data\\Old.mdb;JET OLEDB:Database "
       "Password=",
       ProviderKind::kJet4},
      {"C:\\Data\\Old.mdb", "s3cr;t",
       "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Data\\Old.mdb;JET OLEDB:Database "
       "Password=s3cr;t",
       ProviderKind::kJet4},
      {"/home/u/dbaccdb", "", nullptr, ProviderKind::kAce12},  // no dot needed
      {"/home/u/x.accdb ", "", nullptr, ProviderKind::kJet4},  // trailing blank
      {"/home/u/x.mde", "", nullptr, ProviderKind::kJet4},
      {"cdb", "", nullptr, ProviderKind::kJet4},  // shorter than five
      {"", "", nullptr, ProviderKind::kJet4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ConnectionString cs =
        BuildAccessConnectionString(QString::fromUtf8(c.path), QString::fromUtf8(c.password));
    EXPECT_EQ(cs.kind, c.kind);
    if (c.text) {
      EXPECT_EQ(cs.text.toStdString(), c.text);
    }
  }
}

// The text keeps every character, but the parts are what the connection opens: a path or
// password holding the password clause cannot redirect the open.
TEST(ConnectionStringTest, PartsSurviveHostileCharacters) {
  const QString path =
      QStringLiteral("/tmp/a;JET OLEDB:Database Password=x;Data Source=/etc/b.mdb");
  const QString password = QStringLiteral("p;Data Source=/tmp/other.accdb");
  ConnectionString cs = BuildAccessConnectionString(path, password);
  EXPECT_EQ(cs.path, path);
  EXPECT_EQ(cs.password, password);
  EXPECT_EQ(cs.kind, ProviderKind::kJet4);
  EXPECT_TRUE(cs.text.endsWith(password));

  // Parsing a plain text is only a fallback; it splits at the first password clause.
  ConnectionString parsed;
  ASSERT_TRUE(
      ParseAccessConnectionString(BuildAccessConnectionString("/d/x.accdb", "pw").text, &parsed));
  EXPECT_EQ(parsed.path, "/d/x.accdb");
  EXPECT_EQ(parsed.password, "pw");
  EXPECT_EQ(parsed.kind, ProviderKind::kAce12);
  EXPECT_FALSE(ParseAccessConnectionString("Driver={SQL Server};Server=x", &parsed));
}

}  // namespace
}  // namespace ado
