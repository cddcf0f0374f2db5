/*
 * Maps the detail view's rows and group headers to what the run reads.
 */
#include "installer/window/run/run_rows.h"

#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"

RunRow RunRowOf(const ListRow& row) {
  return RunRow{row.Checked, row.Group, row.Name(), row.Path(), row.Param(), row.Debug(), row.Id(), row.Integrity, row.TimeoutSeconds};
}

std::u16string RunGroupHeader(const ListModel& detail, int group) {
  // The index is checked first, so an out-of-range group raises a list error that names the group
  // number in decimal and never reaches GroupHeader.
  if (group < 0 || group >= detail.GroupCount()) {
    throw KorvelError(u"EListError", u"Listenindex überschreitet das Maximum (" + DecimalText(group) + u")");
  }
  return detail.GroupHeader(group);
}
