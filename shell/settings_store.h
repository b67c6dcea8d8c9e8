// Copyright 2026 Harrowfen. All rights reserved.
//
// SettingsStore: the per-user store of every choice the program remembers between runs.
// A flat set of text values under organisation "Harrowfen", section "Tabloquill", read
// with a default and written at once. Each write is on disk when saveSetting returns, so
// the program may end at any moment after it. Nothing is enumerated or deleted.
//
// The values live in an INI file, except the database password ("Password"), which lives
// in the platform's secret store only. Where no secret store is available the password is
// not kept at all: it reads back as the default and no trace of it is written anywhere.
// Once a read or write of the password fails (no secret store, a locked store whose prompt
// was cancelled, a refusal, no answer in time), this object asks the secret store nothing
// more, so the user meets no second prompt in the session. Saving the password the secret
// store is known to hold already asks nothing either.
//
// Use from the user-interface thread only.

#ifndef TABLOQUILL_SHELL_SETTINGS_STORE_H_
#define TABLOQUILL_SHELL_SETTINGS_STORE_H_

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "shell/secret_store.h"

class QSettings;

namespace tq {

class SettingsStore {
 public:
  static constexpr char kOrganisation[] = "Harrowfen";
  static constexpr char kSection[] = "Tabloquill";
  // Name under which the password is kept in the platform's secret store.
  static constexpr char kSecretService[] = "Harrowfen Tabloquill";

  // The current user's store: <user configuration folder>/Harrowfen/Tabloquill.ini.
  SettingsStore();

  // A store whose INI file is <configFolder>/Harrowfen/Tabloquill.ini and whose password
  // lives under `secretService`. Tests use this to stay away from the user's settings.
  SettingsStore(const QString& configFolder, const QString& secretService);

  // The same, with the password kept in `secrets` (a stand-in in tests).
  SettingsStore(const QString& configFolder, std::unique_ptr<SecretStore> secrets);

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The stored text of `key`, or `defaultValue` as text when the key was never written:
  // Booleans as "True"/"False", numbers in decimal, texts as they are, nothing as "".
  QString getSetting(const QString& key, const QVariant& defaultValue = QVariant()) const;

  // The stored text of `key`, or the default the program's readers use for that key
  // (setting_keys::DefaultFor): "1" for "Option1", "False" for "Snapshot", and so on.
  QString getSettingOrDefault(const QString& key) const;

  // Stores `value` under `key`, replacing any earlier value, and makes it durable before
  // returning. Returns false when the value could not be stored (errorString() says why);
  // a password is then simply not kept.
  bool saveSetting(const QString& key, const QString& value);

  // Why the last saveSetting failed; empty after a success.
  QString errorString() const { return error_; }

  // The INI file behind the store.
  QString fileName() const;

  // A default value in the text form getSetting returns it in.
  static QString DefaultText(const QVariant& value);

 private:
  std::unique_ptr<QSettings> settings_;
  std::unique_ptr<SecretStore> secrets_;
  // Set once the secret store has failed; it is not asked again.
  mutable bool secrets_failed_ = false;
  // The password the secret store is known to hold (read from it or written to it).
  mutable std::optional<QString> kept_password_;
  QString error_;
};

}  // namespace tq

#endif  // TABLOQUILL_SHELL_SETTINGS_STORE_H_
