// Copyright 2026 Harrowfen. All rights reserved.
//
// The windows' data access over the data-access component: the provider check, the table
// catalogue and the filling of the table list, with the database window as the holder of the
// path and password.

#ifndef TABLOQUILL_APP_ENGINE_DATA_ACCESS_H_
#define TABLOQUILL_APP_ENGINE_DATA_ACCESS_H_

#include <functional>

#include "app/window_flow.h"
#include "db/component.h"

namespace tq {

// form1 gives the database window once it exists. The registry and the host must outlive the
// result.
DataAccess EngineDataAccess(const ado::ComponentRegistry& registry, MessageHost& messages,
                            std::function<Form1*()> form1);

}  // namespace tq

#endif  // TABLOQUILL_APP_ENGINE_DATA_ACCESS_H_
