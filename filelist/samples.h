// Copyright 2026 Harrowfen. All rights reserved.
//
// Module Main: the sample files. Which files are samples is not built in: their paths are
// kept, scrambled, in the "Snapshot" setting, placed there by the installer (or by the
// tq_scramble tool). The scrambling works on Windows-1252 code values with a cyclic key.

#ifndef TABLOQUILL_FILELIST_SAMPLES_H_
#define TABLOQUILL_FILELIST_SAMPLES_H_

#include <QString>
#include <optional>

#include "shell/settings_store.h"
#include "shell/ui_host.h"
#include "filelist/file_list.h"
#include "filelist/url_opener.h"
#include "filelist/yield_clock.h"

namespace tq {

inline constexpr char kSampleKey[] = "marmoset";
inline constexpr char kOpenSamplesQuestion[] =
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?";

// For each character: its code minus the key character's code, plus 255 when that is below
// 1; the key repeats. The result is as long as `text`. `clock` (may be null) yields.
QString DescrambleText(const QString& text, const QString& key, YieldClock* clock = nullptr);

// The inverse of DescrambleText. Empty when `text` holds a character that cannot be stored
// (code 0, or none in Windows-1252) or `key` is empty.
std::optional<QString> ScrambleText(const QString& text, const QString& key);

struct SampleHosts {
  SettingsStore* settings = nullptr;
  MessageHost* messages = nullptr;
  UrlOpener* opener = nullptr;
  YieldHost* yielder = nullptr;  // may be null
};

// LoadSampleFiles (PushButton10_Click): appends the stored sample paths that exist and are
// not listed yet, in their stored order, then asks whether to open the samples folder
// (`program_folder` + "/Samples/") and opens it on Yes. Returns the number appended.
int LoadSampleFiles(FileList* list, const SampleHosts& hosts, const QString& program_folder);

}  // namespace tq

#endif  // TABLOQUILL_FILELIST_SAMPLES_H_
