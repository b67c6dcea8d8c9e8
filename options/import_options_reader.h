// Copyright 2026 Harrowfen. All rights reserved.
//
// ImportOptionsReader: where the import run gets its options from. The option panel of
// the import window implements it over its controls; StoredImportOptionsReader implements
// it over the settings store for when no panel has been restored.

#ifndef TABLOQUILL_OPTIONS_IMPORT_OPTIONS_READER_H_
#define TABLOQUILL_OPTIONS_IMPORT_OPTIONS_READER_H_

#include "options/import_options.h"

namespace tq {

class ImportOptionsReader {
 public:
  virtual ~ImportOptionsReader() = default;

  // The current choices, with `separator` resolved. Called again as each file of a run
  // begins, so a choice changed meanwhile takes effect from the next file on.
  virtual ImportOptions readImportOptions() = 0;
};

}  // namespace tq

#endif  // TABLOQUILL_OPTIONS_IMPORT_OPTIONS_READER_H_
