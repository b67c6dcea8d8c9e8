// Copyright 2026 Harrowfen. All rights reserved.

#include "shell/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <utility>

namespace tq {

namespace {

// Starts `job` and waits until it finishes or the timeout passes. Returns false on
// timeout; the job is then handed over to delete itself whenever it finishes.
// User input is held back while waiting: a keystroke handled inside the wait could start
// a second write that finishes first and is then overwritten by this older one.
bool RunAndWait(QKeychain::Job* job, std::chrono::milliseconds timeout) {
  QEventLoop loop;
  bool finished = false;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  job->start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!finished) job->setAutoDelete(true);
  return finished;
}

QString NoApplicationMessage() {
  return QStringLiteral("The secret store cannot be reached before the application starts.");
}

QString TimeoutMessage() { return QStringLiteral("The secret store did not answer in time."); }

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

std::optional<QString> KeychainSecretStore::read(const QString& key) {
  error_.clear();
  if (QCoreApplication::instance() == nullptr) {
    error_ = NoApplicationMessage();
    return std::nullopt;
  }
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  if (!RunAndWait(job.get(), timeout_)) {
    job.release();  // deletes itself when it finishes
    error_ = TimeoutMessage();
    return std::nullopt;
  }
  if (job->error() == QKeychain::NoError) return job->textData();
  if (job->error() != QKeychain::EntryNotFound) error_ = job->errorString();
  return std::nullopt;
}

bool KeychainSecretStore::write(const QString& key, const QString& secret) {
  error_.clear();
  if (QCoreApplication::instance() == nullptr) {
    error_ = NoApplicationMessage();
    return false;
  }
  auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  job->setTextData(secret);
  if (!RunAndWait(job.get(), timeout_)) {
    job.release();  // deletes itself when it finishes
    error_ = TimeoutMessage();
    return false;
  }
  if (job->error() == QKeychain::NoError) return true;
  error_ = job->errorString();
  return false;
}

}  // namespace tq
