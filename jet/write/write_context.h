// Copyright 2026 Harrowfen. All rights reserved.
//
// What the writing layers (rows, long values, indexes) share while one insert runs:
// the database's state and the page allocator over it. The caller holds the write
// lock for as long as a context is in use.

#ifndef TABLOQUILL_JET_WRITE_WRITE_CONTEXT_H_
#define TABLOQUILL_JET_WRITE_WRITE_CONTEXT_H_

#include "core/database_rep.h"
#include "write/page_space.h"

namespace jet::write {

struct WriteContext {
  Database::Rep* rep = nullptr;
  PageSpace* space = nullptr;
  const Layout& layout() const { return rep->layout; }
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_WRITE_CONTEXT_H_
