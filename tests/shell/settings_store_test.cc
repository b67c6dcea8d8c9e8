// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "shell/setting_keys.h"

namespace tq {
namespace {

const QString kTestService = QStringLiteral("Tabloquill settings test");

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every byte written anywhere under `folder`, file after file.
QByteArray EverythingUnder(const QString& folder) {
  QByteArray all;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) all += ReadAll(it.next());
  return all;
}

class SettingsStoreTest : public testing::Test {
 protected:
  SettingsStore* NewStore() {
    store_ = std::make_unique<SettingsStore>(dir_.path(), kTestService);
    return store_.get();
  }

  QTemporaryDir dir_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_F(SettingsStoreTest, EmptyStoreGivesTheReadersDefaults) {
  SettingsStore* store = NewStore();
  const struct {
    const char* key;
    const char* text;
  } kCases[] = {
      {"Database", ""}, {"Option1", "1"},     {"Option2", "0"},   {"Option3", "1"},
      {"Option4", "0"}, {"Option5", "1"},     {"Option6", "0"},   {"Option7", "0"},
      {"Option8", "1"}, {"Option9", "0"},     {"Check2", "0"},    {"Text2", "NewTable[counter]"},
      {"Text3", ":"},   {"Extension", "txt"}, {"LastFolder", ""}, {"Snapshot", "False"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(store->getSettingOrDefault(QString::fromLatin1(c.key)), QString::fromUtf8(c.text))
        << c.key;
  }
  // The caller's default, converted to text the way the readers expect it.
  EXPECT_EQ(store->getSetting("Option1", 1), "1");
  EXPECT_EQ(store->getSetting("Option2", 0), "0");
  EXPECT_EQ(store->getSetting("Snapshot", false), "False");
  EXPECT_EQ(store->getSetting("Option1", true), "True");
  EXPECT_EQ(store->getSetting("Text3", QStringLiteral(":")), ":");
  EXPECT_EQ(store->getSetting("Database"), "");
  EXPECT_EQ(store->getSetting("NoSuchKey"), "");
  EXPECT_FALSE(QFile::exists(store->fileName())) << "reading must not create the file";
}

TEST_F(SettingsStoreTest, ValuesComeBackExactlyInANewStore) {
  const QString kValues[] = {
      QStringLiteral("C:\\data\\sales.mdb"),
      QStringLiteral("/home/ann/My Databases/a,b;c=d.accdb"),
      QStringLiteral("  leading and trailing  "),
      QStringLiteral("\"quoted\" and 'single'"),
      QStringLiteral("@Variant(\\0\\0\\0\\x7f)"),
      QStringLiteral("@at start"),
      QStringLiteral("line1\nline2\r\n"),
      QStringLiteral("{TAB}"),
      QStringLiteral("\t"),
      QStringLiteral("é ü ß € 漢字 😀"),
      QStringLiteral("#not a comment ;nor this"),
      QStringLiteral("[Section]"),
      QString(),
      QStringLiteral("True"),
  };
  for (const QString& value : kValues) {
    ASSERT_TRUE(NewStore()->saveSetting("Text3", value)) << store_->errorString().toStdString();
    EXPECT_EQ(NewStore()->getSetting("Text3", QStringLiteral("default")), value)
        << value.toStdString();
  }
  // Written empty text is a value, not a missing key.
  ASSERT_TRUE(NewStore()->saveSetting("Text2", QString()));
  EXPECT_EQ(NewStore()->getSettingOrDefault("Text2"), "");
}

TEST_F(SettingsStoreTest, WriteReplacesOneKeyAndTouchesNoOther) {
  SettingsStore* store = NewStore();
  ASSERT_TRUE(store->saveSetting("Option5", "False"));
  ASSERT_TRUE(store->saveSetting("Option6", "True"));
  ASSERT_TRUE(store->saveSetting("Check2", "2"));
  ASSERT_TRUE(store->saveSetting("Option6", "False"));
  store = NewStore();
  EXPECT_EQ(store->getSettingOrDefault("Option5"), "False");
  EXPECT_EQ(store->getSettingOrDefault("Option6"), "False");
  EXPECT_EQ(store->getSettingOrDefault("Check2"), "2");
  EXPECT_EQ(store->getSettingOrDefault("Option7"), "0");
  EXPECT_EQ(store->getSettingOrDefault("Text2"), "NewTable[counter]");

  // One section, one plain text value per key.
  const QByteArray ini = ReadAll(store->fileName());
  EXPECT_TRUE(ini.startsWith("[Tabloquill]\n")) << ini.constData();
  EXPECT_TRUE(ini.contains("\nCheck2=2\n")) << ini.constData();
  EXPECT_TRUE(ini.contains("\nOption5=False\n")) << ini.constData();
  EXPECT_EQ(store->fileName(), QDir(dir_.path()).filePath("Harrowfen/Tabloquill.ini"));
}

// The program may be ended at any moment after a keystroke: each write must already be
// on disk when saveSetting returns. A child process types a path and is killed at once.
TEST_F(SettingsStoreTest, EveryWriteSurvivesAKillRightAfterIt) {
  const QString kPath = QStringLiteral("/data/orders.mdb");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    SettingsStore store(dir_.path(), kTestService);
    for (qsizetype n = 1; n <= kPath.size(); ++n) {
      if (!store.saveSetting("Database", kPath.left(n))) _exit(3);
    }
    kill(getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(NewStore()->getSetting("Database"), kPath);
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedWithTheFile) {
  // A plain file where the organisation folder should be: nothing can be written.
  QFile blocker(QDir(dir_.path()).filePath("Harrowfen"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SettingsStore* store = NewStore();
  EXPECT_FALSE(store->saveSetting("Text2", "Orders"));
  EXPECT_TRUE(store->errorString().contains("Text2")) << store->errorString().toStdString();
  EXPECT_TRUE(store->errorString().contains("Tabloquill.ini"));
}

TEST_F(SettingsStoreTest, DefaultStoreUsesTheUserConfigurationFolder) {
  SettingsStore store;  // test mode: a test location, never the user's own file
  EXPECT_TRUE(store.fileName().endsWith("/Harrowfen/Tabloquill.ini"))
      << store.fileName().toStdString();
}

// The password is never read from or written to the INI file, whatever it holds.
TEST_F(SettingsStoreTest, PasswordInTheIniFileIsIgnored) {
  QDir(dir_.path()).mkpath("Harrowfen");
  QFile ini(QDir(dir_.path()).filePath("Harrowfen/Tabloquill.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Tabloquill]\nPassword=planted\nText3=x\n");
  ini.close();
  SettingsStore* store = NewStore();
  EXPECT_EQ(store->getSetting("Text3"), "x");
  EXPECT_NE(store->getSetting("Password"), "planted");
}

// A secret store that answers as told and counts what it is asked.
class ScriptedSecretStore : public SecretStore {
 public:
  std::optional<QString> read(const QString&) override {
    ++reads;
    error_ = read_error;
    return read_error.isEmpty() ? kept : std::nullopt;
  }
  bool write(const QString&, const QString& secret) override {
    ++writes;
    error_ = write_error;
    if (!write_error.isEmpty()) return false;
    kept = secret;
    return true;
  }
  QString errorString() const override { return error_; }

  QString read_error;   // empty: reads answer
  QString write_error;  // empty: writes are taken
  std::optional<QString> kept;
  int reads = 0;
  int writes = 0;

 private:
  QString error_;
};

TEST_F(SettingsStoreTest, SecretStoreThatFailedIsNotAskedAgain) {
  const QString password = QStringLiteral("Password");
  {
    // Takes the first write; the same password again asks nothing.
    auto owned = std::make_unique<ScriptedSecretStore>();
    ScriptedSecretStore* secrets = owned.get();
    SettingsStore store(dir_.path(), std::move(owned));
    EXPECT_EQ(store.getSetting(password), "");  // no entry yet: not a failure
    EXPECT_TRUE(store.saveSetting(password, "one"));
    EXPECT_TRUE(store.saveSetting(password, "one"));
    EXPECT_EQ(secrets->writes, 1);
    EXPECT_TRUE(store.saveSetting(password, "two"));
    EXPECT_EQ(secrets->writes, 2);
    EXPECT_EQ(store.getSetting(password), "two");
  }
  {
    // A refused write (a prompt cancelled): later reads and writes leave the store alone.
    auto owned = std::make_unique<ScriptedSecretStore>();
    ScriptedSecretStore* secrets = owned.get();
    secrets->write_error = QStringLiteral("cancelled");
    SettingsStore store(dir_.path(), std::move(owned));
    EXPECT_FALSE(store.saveSetting(password, "one"));
    EXPECT_TRUE(store.errorString().contains("cancelled"));
    EXPECT_FALSE(store.saveSetting(password, "two"));
    EXPECT_FALSE(store.errorString().isEmpty());
    EXPECT_EQ(store.getSetting(password, "typed"), "typed");
    EXPECT_EQ(secrets->writes, 1);
    EXPECT_EQ(secrets->reads, 0);
  }
  {
    // No store at all: the start-up read finds out, and nothing is asked after it.
    auto owned = std::make_unique<ScriptedSecretStore>();
    ScriptedSecretStore* secrets = owned.get();
    secrets->read_error = QStringLiteral("no secret service");
    SettingsStore store(dir_.path(), std::move(owned));
    EXPECT_EQ(store.getSetting(password), "");
    EXPECT_FALSE(store.saveSetting(password, "one"));
    EXPECT_EQ(store.getSetting(password), "");
    EXPECT_EQ(secrets->reads, 1);
    EXPECT_EQ(secrets->writes, 0);
  }
  // None of it reached the settings file.
  EXPECT_FALSE(EverythingUnder(dir_.path()).contains("one"));
}

// Runs only where the environment says whether a secret store is present (see
// with_secret_service.sh and the CTest entries); a plain run skips it.
class PasswordTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    mode_ = qEnvironmentVariable("TQ_SECRET_STORE");
    if (mode_ != "present" && mode_ != "absent") {
      GTEST_SKIP() << "TQ_SECRET_STORE is neither 'present' nor 'absent'";
    }
  }
  QString mode_;
};

TEST_F(PasswordTest, PasswordGoesToTheSecretStoreOnly) {
  const QString kPasswords[] = {
      QStringLiteral("s3cr=t;Pwd\"x'y\\z"),
      QStringLiteral(" spaced é€ 😀 "),
      QStringLiteral("second"),
  };
  for (const QString& password : kPasswords) {
    const bool saved = NewStore()->saveSetting("Password", password);
    const QString error = store_->errorString();
    // Another key written beside it keeps the INI file in use.
    ASSERT_TRUE(store_->saveSetting("Database", "/data/x.mdb"));
    const QString back = NewStore()->getSetting("Password");
    if (mode_ == "present") {
      EXPECT_TRUE(saved) << error.toStdString();
      EXPECT_EQ(back, password);
    } else {
      EXPECT_FALSE(saved);
      EXPECT_FALSE(error.isEmpty());
      EXPECT_EQ(back, "");
      EXPECT_EQ(NewStore()->getSetting("Password", "fallback"), "fallback");
    }
    const QByteArray everything = EverythingUnder(dir_.path());
    EXPECT_TRUE(everything.contains("/data/x.mdb"));
    EXPECT_FALSE(everything.contains("Password")) << everything.constData();
    EXPECT_FALSE(everything.contains(password.toUtf8())) << everything.constData();
  }
}

TEST_F(PasswordTest, NeverWrittenPasswordGivesTheDefault) {
  SettingsStore store(dir_.path(), QStringLiteral("Tabloquill test, untouched service"));
  EXPECT_EQ(store.getSetting("Password"), "");
  EXPECT_EQ(store.getSetting("Password", "typed"), "typed");
}

}  // namespace
}  // namespace tq
