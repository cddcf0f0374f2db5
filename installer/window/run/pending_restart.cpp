/*
 * Collects the names of the restart marks present in the machine's registry, in a fixed order, for
 * the run to report before it starts anything.
 */
#include "installer/window/run/pending_restart.h"

#include "sysinfo/platform.h"

std::vector<std::u16string> PendingRestartMarks() {
  Platform& platform = Platform::Current();
  std::vector<std::u16string> marks;
  const std::optional<RegistryValue> renames =
      platform.ReadRegistryValue(RegistryRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                 kPendingFileRenames, RegistryView::Native);
  // The rename value counts only when its text is non-empty; a missing value and an empty one add
  // nothing.
  if (renames && !renames->Text.empty()) marks.push_back(kPendingFileRenames);
  // The other two marks count by the key's existence alone, whatever the key holds.
  const auto keyMark = [&](const char16_t* subkey, const char16_t* name) {
    if (platform.RegistryKeyExists(RegistryRoot::LocalMachine, subkey, RegistryView::Native)) marks.push_back(name);
  };
  keyMark(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\RebootPending",
          kServicingRebootPending);
  keyMark(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired",
          kUpdateRebootRequired);
  return marks;
}
