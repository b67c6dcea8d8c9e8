// Copyright 2026 Harrowfen. All rights reserved.

#include "filelist/samples.h"

#include <QUrl>

#include "shell/app_title.h"
#include "shell/program_folder.h"
#include "shell/setting_keys.h"
#include "filelist/cp1252.h"

namespace tq {

namespace {

// The key's code at `k`, or 0 for an empty key.
int KeyCode(const QString& key, qsizetype k) { return key.isEmpty() ? 0 : cp1252::Encode(key[k]); }

}  // namespace

QString DescrambleText(const QString& text, const QString& key, YieldClock* clock) {
  QString result;
  result.reserve(text.size());
  qsizetype k = 0;
  for (QChar c : text) {
    if (clock != nullptr) clock->Tick();
    int d = cp1252::Encode(c) - KeyCode(key, k);
    // 255, not 256: a character equal to its key character gives code 255.
    if (d < 1) d += 255;
    result.append(cp1252::Decode(d));
    if (++k >= key.size()) k = 0;
  }
  return result;
}

std::optional<QString> ScrambleText(const QString& text, const QString& key) {
  if (key.isEmpty()) return std::nullopt;
  QString result;
  result.reserve(text.size());
  qsizetype k = 0;
  for (QChar c : text) {
    const int code = cp1252::Encode(c);
    if (code == 0 || (code == 63 && c != u'?')) return std::nullopt;
    int s = code + cp1252::Encode(key[k]);
    if (s > 255) s -= 255;
    result.append(cp1252::Decode(s));
    if (++k >= key.size()) k = 0;
  }
  return result;
}

int LoadSampleFiles(FileList* list, const SampleHosts& hosts, const QString& program_folder) {
  // Without the setting the store gives "False", which names no file.
  const QString stored =
      hosts.settings->getSettingOrDefault(QString::fromLatin1(setting_keys::kSnapshot));
  YieldClock clock(hosts.yielder);
  const QString plain = DescrambleText(stored, QString::fromLatin1(kSampleKey), &clock);
  int appended = 0;
  if (!plain.isEmpty()) {
    const QStringList parts = plain.split(u'|', Qt::KeepEmptyParts);
    for (const QString& part : parts) {
      if (FileExists(part) && !list->ListContains(part)) {
        list->Append(part);
        ++appended;
      }
    }
  }
  if (hosts.messages != nullptr &&
      hosts.messages->AskYesNo(QString::fromLatin1(kOpenSamplesQuestion), ApplicationTitle()) &&
      hosts.opener != nullptr) {
    // Whether the file manager manages to open it is its own affair.
    hosts.opener->Open(QUrl::fromLocalFile(program_folder + QStringLiteral("/Samples/")));
  }
  return appended;
}

}  // namespace tq
