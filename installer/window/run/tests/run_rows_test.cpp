/*
 * Tests how RunRowOf reads a detail-view row of a ListModel into the fields the run uses, and how
 * RunGroupHeader reports a group index out of range.
 */
#include "installer/window/run/run_rows.h"

#include <gtest/gtest.h>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

TEST(RunRows, ARowOfTheDetailViewAsTheRunReadsIt) {
  FakePlatform machine;
  ScopedPlatform installed{machine};
  ListModel detail;
  const int group = detail.AddGroup(u"Werkzeuge");
  // Of the subitems, the first gives Name, the second Id, the third Path, the fourth Param and the
  // seventh Debug; the fifth and sixth are not checked here.
  const int index = detail.AddRow(u"10;Werkzeuge;tool", group,
                                  {u"Werkzeug", u"tool", u"C:\\t\\setup.exe", u"/q", u"desc", u"pre", u"1"});
  detail.SetChecked(index, true);
  const RunRow row = RunRowOf(detail.Row(index));
  EXPECT_TRUE(row.Checked);
  EXPECT_EQ(row.Group, group);
  EXPECT_EQ(row.Name, u"Werkzeug");
  EXPECT_EQ(row.Path, u"C:\\t\\setup.exe");
  EXPECT_EQ(row.Param, u"/q");
  EXPECT_EQ(row.Debug, u"1");
  EXPECT_EQ(row.Id, u"tool");
}

TEST(RunRows, AGroupThatDoesNotExistIsTheListIndexErrorNamingIt) {
  ListModel detail;
  detail.AddGroup(u"Laufzeiten");
  EXPECT_EQ(RunGroupHeader(detail, 0), u"Laufzeiten");
  // An index of -1 and indices past the last group fail alike, with EListError and a German
  // message that ends with the index in parentheses.
  for (const int group : {-1, 1, 7}) {
    try {
      RunGroupHeader(detail, group);
      ADD_FAILURE() << "no error for group " << group;
    } catch (const KorvelError& error) {
      EXPECT_EQ(error.Kind(), u"EListError");
      EXPECT_EQ(ToUtf8(error.Message()), "Listenindex überschreitet das Maximum (" + std::to_string(group) + ")");
    }
  }
}

}  // namespace
