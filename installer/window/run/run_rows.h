// The detail view's rows as the run reads them (RunWindow's RowCount, Row and GroupHeader): the
// one mapping that the main window (installer/window/win32/main_window_win32.cpp) and
// KorvelPlan's window without a screen (planner/plan/plan.cpp) both use.
#pragma once

#include <string>

#include "installer/window/model/list_model.h"
#include "installer/window/run/install_run.h"

RunRow RunRowOf(const ListRow& row);

// The header of the detail view's group, for RunWindow::GroupHeader. Raises KorvelError
// "EListError" ("Listenindex überschreitet das Maximum (N)") when detail has no group N.
std::u16string RunGroupHeader(const ListModel& detail, int group);
