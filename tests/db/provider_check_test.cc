// Copyright 2026 Harrowfen. All rights reserved.

#include <gtest/gtest.h>

#include "db/odbc_provider.h"

namespace {

// This host records every question, title and URL. `answer` is what the yes/no prompt returns, and
// `failOpen` makes `openUrl` throw after recording the URL.
class ScriptedHost : public odbc_provider::ProviderCheckHost {
 public:
  bool answer = false;
  bool failOpen = false;
  QStringList questions;
  QStringList titles;
  QStringList opened;

  bool askYesNo(const QString& text, const QString& title) override {
    questions << text;
    titles << title;
    return answer;
  }
  void openUrl(const QString& url) override {
    opened << url;
    if (failOpen) throw std::runtime_error("no browser");
  }
};

// Creating ADODB.Connection throws `AdoError` with the given number and description; every other
// class stays standard.
ado::ComponentRegistry RegistryFailingWith(int number, const QString& description) {
  ado::ComponentRegistry r = ado::ComponentRegistry::WithStandardClasses();
  // The lambda captures by value so the number and description outlive this function.
  r.Register(QStringLiteral("ADODB.Connection"), [=]() -> std::unique_ptr<ado::ComponentObject> {
    throw ado::AdoError(number, description);
  });
  return r;
}

// With the standard classes the provider is found and the user is never asked.
TEST(ProviderCheckTest, PresentComponentIsSilent) {
  ScriptedHost host;
  EXPECT_TRUE(odbc_provider::IsProviderAvailable(ado::ComponentRegistry::WithStandardClasses(),
                                                 host, "Tabloquill"));
  EXPECT_TRUE(host.questions.isEmpty());
}

TEST(ProviderCheckTest, MissingProviderAsksAndOpensBothPagesInOrder) {
  struct Case {
    int number;
    const char* description;
    bool asked;
  };
  // Each case states whether that error number and description lead to a question; the third case
  // must not ask.
  const Case cases[] = {
      {3706, "anything", true},
      {-2146824582, "The PROVIDER Cannot Be Found here.", true},
      {429, "The data-access class is not available.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ScriptedHost host;
    host.answer = true;
    // Every `openUrl` throws, yet both pages must still be recorded, in this order.
    host.failOpen = true;  // a page that cannot open is ignored and the next one still opens
    EXPECT_FALSE(odbc_provider::IsProviderAvailable(
        RegistryFailingWith(c.number, QString::fromUtf8(c.description)), host, "My Title"));
    EXPECT_EQ(host.questions.size(), c.asked ? 1 : 0);
    if (!c.asked) continue;
    EXPECT_EQ(host.titles.front(), "My Title");
    EXPECT_EQ(host.opened,
              QStringList({odbc_provider::kDownload2010, odbc_provider::kDownload2016}));
  }
}

TEST(ProviderCheckTest, UnregisteredClassFailsWithoutMessageAndNoMeansNoPages) {
  ado::ComponentRegistry r = ado::ComponentRegistry::WithStandardClasses();
  // The test expects this lowercase name to remove the class registered as "ADODB.Connection". The
  // check then fails without any question.
  r.Unregister(QStringLiteral("adodb.connection"));
  ScriptedHost host;
  EXPECT_FALSE(odbc_provider::IsProviderAvailable(r, host, "T"));
  EXPECT_TRUE(host.questions.isEmpty());

  // A host that answers no is asked once, and no page is opened.
  ScriptedHost declining;
  EXPECT_FALSE(odbc_provider::IsProviderAvailable(RegistryFailingWith(3706, "x"), declining, "T"));
  EXPECT_EQ(declining.questions.size(), 1);
  EXPECT_TRUE(declining.opened.isEmpty());
}

TEST(ProviderCheckTest, MessageText) {
  // The message is split on CRLF. It must have 13 lines, with a blank line after the error line.
  const QStringList lines = odbc_provider::MissingProviderMessage().split("\r\n");
  ASSERT_EQ(lines.size(), 13);
  EXPECT_EQ(lines[0], "Error #3706: Provider cannot be found. It may not be properly installed.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[10], "Would you like me to open the Microsoft site now so you can do this?");
  EXPECT_EQ(lines[12],
            "(If you have any further questions please email a screenshot of this error message "
            "to support@harrowfen.example)");
}

}  // namespace
