/*
 * Runs the system description's start-up steps that every loader test needs.
 */
#include "installer/startup/tests/loader_fixture.h"

#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"

void StartSystemDescription() {
  InitAppStartPath();
  FinishOSInfo();
  InitOSInfo();
}
