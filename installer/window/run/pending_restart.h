// The marks Windows leaves while a restart is pending: an earlier update replaces files in use at
// the next start, servicing or Windows Update waits for a restart. Installers run before it
// often fail or install half, so the run reads the marks before it starts anything, reports
// them, and may refuse to run at all (RunPolicy::StopWhenRestartPending, install_run.h).
#pragma once

#include <string>
#include <vector>

// The marks, by the names the result file gives them, in this order; each is read in the native
// registry view under HKEY_LOCAL_MACHINE:
inline constexpr char16_t kPendingFileRenames[] = u"PendingFileRenameOperations";  // value of SYSTEM\CurrentControlSet\Control\Session Manager
inline constexpr char16_t kServicingRebootPending[] = u"RebootPending";  // key of ...\Component Based Servicing
inline constexpr char16_t kUpdateRebootRequired[] = u"RebootRequired";   // key of ...\WindowsUpdate\Auto Update

// The names of the marks present on this machine now, in the order above; empty when none is.
// A value that is present but empty is no mark: nothing waits for the restart.
std::vector<std::u16string> PendingRestartMarks();
