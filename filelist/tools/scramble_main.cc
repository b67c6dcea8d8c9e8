// Copyright 2026 Harrowfen. All rights reserved.
//
// tq_scramble: turns a list of sample-file paths into the scrambled "Snapshot" value the
// program reads, and back.
//
//   tq_scramble PATH...            print the scrambled value of PATH|PATH|...
//   tq_scramble --store PATH...    also store it as "Snapshot" in the current user's settings
//   tq_scramble --config DIR PATH... store it in the settings kept under DIR instead
//   tq_scramble --decode VALUE     print the paths a scrambled value names, one per line
//   tq_scramble --show             print the paths the current user's "Snapshot" names, as
//                                  the program reads it (their own or the system-wide one)

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "filelist/samples.h"
#include "shell/setting_keys.h"
#include "shell/settings_store.h"

namespace {

int Usage() {
  QTextStream(stderr) << "usage: tq_scramble [--store | --config DIR] PATH...\n"
                         "       tq_scramble --decode VALUE\n"
                         "       tq_scramble --show\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream out(stdout);
  const QString key = QString::fromLatin1(tq::kSampleKey);

  if (!args.isEmpty() && args.first() == u"--decode") {
    if (args.size() != 2) return Usage();
    const QStringList paths = tq::DescrambleText(args[1], key).split(u'|');
    for (const QString& path : paths) out << path << '\n';
    return 0;
  }

  if (!args.isEmpty() && args.first() == u"--show") {
    if (args.size() != 1) return Usage();
    const tq::SettingsStore settings;
    const QString value =
        settings.getSettingOrDefault(QString::fromLatin1(tq::setting_keys::kSnapshot));
    const QStringList paths = tq::DescrambleText(value, key).split(u'|', Qt::SkipEmptyParts);
    for (const QString& path : paths) out << path << '\n';
    return 0;
  }

  bool store = false;
  QString config;
  if (!args.isEmpty() && args.first() == u"--store") {
    store = true;
    args.removeFirst();
  } else if (!args.isEmpty() && args.first() == u"--config") {
    if (args.size() < 2) return Usage();
    store = true;
    config = args[1];
    args = args.mid(2);
  }
  if (args.isEmpty()) return Usage();
  for (const QString& path : args) {
    if (path.contains(u'|')) {
      QTextStream(stderr) << "tq_scramble: a path cannot contain \"|\": " << path << '\n';
      return 1;
    }
  }
  const std::optional<QString> value = tq::ScrambleText(args.join(u'|'), key);
  if (!value) {
    QTextStream(stderr) << "tq_scramble: a path holds a character outside Windows-1252\n";
    return 1;
  }
  out << *value << '\n';
  if (store) {
    std::unique_ptr<tq::SettingsStore> settings =
        config.isEmpty() ? std::make_unique<tq::SettingsStore>()
                         : std::make_unique<tq::SettingsStore>(
                               config, QString::fromLatin1(tq::SettingsStore::kSecretService));
    if (!settings->saveSetting(QString::fromLatin1(tq::setting_keys::kSnapshot), *value)) {
      QTextStream(stderr) << "tq_scramble: " << settings->errorString() << '\n';
      return 1;
    }
    QTextStream(stderr) << "stored as Snapshot in " << settings->fileName() << '\n';
  }
  return 0;
}
