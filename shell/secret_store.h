// Copyright 2026 Harrowfen. All rights reserved.
//
// KeychainSecretStore: synchronous access to the platform's secret store (the Secret Service on
// Linux, the Keychain on macOS, the Credential Store on Windows). The underlying jobs are
// asynchronous; each call here waits for its job in a local event loop, with a timeout, so
// callers see a plain blocking interface.
//
// The store never falls back to a plain file: when no secret store answers, reads find
// nothing and writes report failure, and nothing is written anywhere.
//
// Use from the thread that owns the QCoreApplication only. Without a QCoreApplication no
// secret store is reachable.

#ifndef TABLOQUILL_SHELL_SECRET_STORE_H_
#define TABLOQUILL_SHELL_SECRET_STORE_H_

#include <QString>
#include <chrono>
#include <optional>

namespace tq {

// Where secrets are kept: one text per key. The settings store keeps the database password
// here; tests put a stand-in in its place.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The secret stored under `key`, or nullopt when there is none or no secret store
  // answered (then errorString() says why; it stays empty when there is simply no entry).
  virtual std::optional<QString> read(const QString& key) = 0;

  // Stores `secret` under `key`, replacing any earlier one. Returns false when no secret
  // store took it (then errorString() says why).
  virtual bool write(const QString& key, const QString& secret) = 0;

  // The reason the last call failed; empty after a success or after a read that simply
  // found no entry.
  virtual QString errorString() const = 0;
};

// The platform's secret store, reached through QtKeychain.
class KeychainSecretStore : public SecretStore {
 public:
  // Secrets live under `service`, one entry per key.
  explicit KeychainSecretStore(QString service,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));

  std::optional<QString> read(const QString& key) override;
  bool write(const QString& key, const QString& secret) override;
  QString errorString() const override { return error_; }

  QString service() const { return service_; }

 private:
  QString service_;
  std::chrono::milliseconds timeout_;
  QString error_;
};

}  // namespace tq

#endif  // TABLOQUILL_SHELL_SECRET_STORE_H_
