// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include "shell/setting_keys.h"

namespace tq {

namespace {

// This is an exact, case-sensitive match. Any other spelling of the key goes to the INI file like
// an ordinary setting.
bool IsPasswordKey(const QString& key) { return key == QLatin1StringView(setting_keys::kPassword); }

// Every key lives in the one section.
QString SectionPath(const QString& key) {
  return QString::fromLatin1(SettingsStore::kSection) + QLatin1Char('/') + key;
}

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QString::fromLatin1(kOrganisation),
                                            QString::fromLatin1(kSection))),
      secrets_(std::make_unique<KeychainSecretStore>(QString::fromLatin1(kSecretService))) {}

SettingsStore::SettingsStore(const QString& configFolder, const QString& secretService)
    : SettingsStore(configFolder, std::make_unique<KeychainSecretStore>(secretService)) {}

// With configFolder "/tmp/c", the file is "/tmp/c/Harrowfen/Tabloquill.ini".
SettingsStore::SettingsStore(const QString& configFolder, std::unique_ptr<SecretStore> secrets)
    : settings_(std::make_unique<QSettings>(
          QDir(configFolder)
              .filePath(QStringLiteral("%1/%2.ini")
                            .arg(QLatin1StringView(kOrganisation), QLatin1StringView(kSection))),
          QSettings::IniFormat)),
      secrets_(std::move(secrets)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultText(const QVariant& value) {
  if (!value.isValid()) return QString();
  // A Boolean default is given as "True" or "False" rather than the lower-case text
  // QVariant::toString would produce.
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  }
  return value.toString();
}

QString SettingsStore::getSetting(const QString& key, const QVariant& defaultValue) const {
  if (IsPasswordKey(key)) {
    // After one failure the secret store is not asked again, so the user sees no second prompt.
    if (secrets_failed_) return DefaultText(defaultValue);
    std::optional<QString> secret = secrets_->read(key);
    if (secret) {
      kept_password_ = secret;
      return *secret;
    }
    // An empty error string means the read simply found no entry. The kept password is then
    // recorded as empty, so saving an empty password later asks the secret store nothing.
    if (secrets_->errorString().isEmpty()) {
      kept_password_ = QString();  // no entry: the store holds no password
    } else {
      secrets_failed_ = true;
    }
    return DefaultText(defaultValue);
  }
  const QVariant stored = settings_->value(SectionPath(key));
  if (!stored.isValid()) return DefaultText(defaultValue);
  // A hand-edited file may hold an unquoted list; give it back as the text it was.
  if (stored.typeId() == QMetaType::QStringList) {
    return stored.toStringList().join(QLatin1Char(','));
  }
  return stored.toString();
}

QString SettingsStore::getSettingOrDefault(const QString& key) const {
  return getSetting(key, setting_keys::DefaultFor(key));
}

bool SettingsStore::saveSetting(const QString& key, const QString& value) {
  error_.clear();
  if (IsPasswordKey(key)) {
    if (secrets_failed_) {
      error_ = QStringLiteral(
          "The password is not kept: the secret store was not available earlier in this "
          "session.");
      return false;
    }
    // While kept_password_ is still nullopt it equals no text, so the first save before any read
    // always writes.
    if (kept_password_ == value) return true;
    if (secrets_->write(key, value)) {
      kept_password_ = value;
      return true;
    }
    secrets_failed_ = true;
    error_ = QStringLiteral("The password is not kept: %1").arg(secrets_->errorString());
    return false;
  }
  settings_->setValue(SectionPath(key), value);
  // sync makes the write durable before returning, and status then shows whether that write
  // reached the file.
  settings_->sync();
  if (settings_->status() == QSettings::NoError) return true;
  error_ = QStringLiteral("The setting \"%1\" could not be written to \"%2\".")
               .arg(key, settings_->fileName());
  return false;
}

QString SettingsStore::fileName() const { return settings_->fileName(); }

}  // namespace tq
