// Copyright 2026 Harrowfen. All rights reserved.

#include "db/engine_session.h"

#include "db/ado_error.h"

namespace ado {

std::unique_ptr<EngineSession> EngineSession::Open(const ConnectionString& cs) {
  throw AdoError(3343, QStringLiteral("The database \"%1\" cannot be opened: the engine has no "
                                      "reader for it yet.")
                           .arg(cs.path));
}

}  // namespace ado
