/*
 * Checks ListModel alone. It covers which changes reach subscribers and in what order, how rows
 * sort by caption, and how rows are found by name and groups by header. It also checks that bad
 * row and group numbers throw std::out_of_range. A FakePlatform is installed through
 * ScopedPlatform as the platform for each test.
 */
#include "installer/window/model/list_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// Only the name and id columns are set; the last column is "0".
std::array<std::u16string, kSubItemCount> Items(const std::u16string& name, const std::u16string& id = u"") {
  return {name, id, u"", u"", u"", u"", u"0"};
}

class ListModelTest : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform scoped{machine};
  ListModel view;
};

TEST_F(ListModelTest, ReportsCheckChangesOnlyWhenTheStateChanges) {
  std::vector<std::pair<ListChange, int>> seen;
  view.Subscribe([&](ListModel&, const ListEvent& e) { seen.emplace_back(e.Kind, e.Index); });
  view.AddRow(u"50;;a", -1, Items(u"A"));
  view.SetChecked(0, false);  // already unchecked
  view.SetChecked(0, true);
  view.SetChecked(0, true);
  view.SetChecked(0, false);
  // Setting an unchanged state reports nothing, so only the add and the two real changes appear.
  const std::vector<std::pair<ListChange, int>> expected{
      {ListChange::RowAdded, 0}, {ListChange::CheckChanged, 0}, {ListChange::CheckChanged, 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(view.CheckedCount(), 0);
}

TEST_F(ListModelTest, NestedChangesReachEveryListener) {
  view.AddRow(u"a", -1, Items(u"A"));
  view.AddRow(u"b", -1, Items(u"B"));
  // The first listener checks row 1 whenever row 0 gets checked; the second must see both.
  view.Subscribe([](ListModel& v, const ListEvent& e) {
    if (e.Kind == ListChange::CheckChanged && e.Index == 0) v.SetChecked(1, v.Checked(0));
  });
  std::vector<int> checkedRows;
  view.Subscribe([&](ListModel&, const ListEvent& e) {
    if (e.Kind == ListChange::CheckChanged) checkedRows.push_back(e.Index);
  });
  view.SetChecked(0, true);
  // The nested change of row 1 reaches both listeners before row 0's own event gets to the second
  // listener, so that listener sees 1, then 0.
  EXPECT_EQ(checkedRows, (std::vector<int>{1, 0}));
  EXPECT_EQ(view.CheckedCount(), 2);
}

TEST_F(ListModelTest, UnsubscribedListenersHearNothing) {
  int calls = 0;
  const int token = view.Subscribe([&](ListModel&, const ListEvent&) { ++calls; });
  view.Unsubscribe(token);
  view.AddRow(u"a", -1, Items(u"A"));
  EXPECT_EQ(calls, 0);
}

TEST_F(ListModelTest, SortsByCaptionKeepingEqualCaptionsInLoadOrder) {
  // Priorities compare as text: 100 before 50 before 9.
  view.AddRow(u"50;G;b", -1, Items(u"first b"));
  view.AddRow(u"9;G;a", -1, Items(u"nine"));
  view.AddRow(u"100;G;z", -1, Items(u"hundred"));
  view.AddRow(u"50;G;b", -1, Items(u"second b"));
  view.AddRow(u"50;G;a", -1, Items(u"a"));
  // The sort is stable: the two "50;G;b" rows keep their load order.
  view.SortByCaption();
  std::vector<std::u16string> names;
  for (int i = 0; i < view.Count(); ++i) names.push_back(view.Row(i).Name());
  // "100;G;z" comes first because "1" sorts before "5" as text, and "9;G;a" comes last.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"hundred", u"a", u"first b", u"second b", u"nine"}));
  // A row added afterwards goes to its sorted place, after equal captions.
  EXPECT_EQ(view.AddRow(u"50;G;b", -1, Items(u"third b")), 4);
  EXPECT_EQ(view.Row(3).Name(), u"second b");
}

TEST_F(ListModelTest, FindsRowsByNameWithoutRegardToCase) {
  view.AddRow(u"2", -1, Items(u"Visual Ärger"));
  view.AddRow(u"1", -1, Items(u"visual ärger"));
  view.AddRow(u"3", -1, Items(u"Other"));
  const struct {
    std::u16string text;
    int expected;
  } rows[] = {{u"VISUAL ÄRGER", 0}, {u"visual ärger", 0}, {u"other", 2}, {u"Othe", -1}, {u"", -1}};
  // The first row in index order wins between the two spellings. A prefix such as "Othe" and the
  // empty text find nothing.
  for (const auto& row : rows) EXPECT_EQ(view.FindByName(row.text), row.expected) << ToUtf8(row.text);
  view.SortByCaption();  // the first row by index is now "visual ärger"
  EXPECT_EQ(view.FindByName(u"Visual ärger"), 0);
  EXPECT_EQ(view.Row(0).Caption, u"1");
  // The lookup reads the current name column, so renaming row 0 moves the match to row 1.
  view.SetSubItem(0, SubItem::Name, u"renamed");
  EXPECT_EQ(view.FindByName(u"visual ärger"), 1);
}

TEST_F(ListModelTest, GroupsAreNumberedByPositionAndFoundByExactHeader) {
  // AddGroup returns the new group's number, which is its position.
  EXPECT_EQ(view.AddGroup(u"Runtimes"), 0);
  EXPECT_EQ(view.AddGroup(u"Tools"), 1);
  EXPECT_EQ(view.FindGroup(u"Tools"), 1);
  // Group headers compare exactly, so "tools" does not find "Tools".
  EXPECT_EQ(view.FindGroup(u"tools"), -1);
  view.SetGroupHeader(0, u"Laufzeit");
  EXPECT_EQ(view.FindGroup(u"Runtimes"), -1);
  EXPECT_EQ(view.FindGroup(u"Laufzeit"), 0);
  EXPECT_EQ(view.GroupHeader(0), u"Laufzeit");
  // GroupHeader and SetGroupHeader throw on a bad number, while HeaderOf below answers with empty
  // text.
  EXPECT_THROW(view.GroupHeader(-1), std::out_of_range);
  EXPECT_THROW(view.GroupHeader(2), std::out_of_range);
  EXPECT_THROW(view.SetGroupHeader(5, u"x"), std::out_of_range);
  // Rows without a group, and numbers past the end, have an empty header.
  EXPECT_EQ(view.HeaderOf(0), u"Laufzeit");
  EXPECT_EQ(view.HeaderOf(1), u"Tools");
  EXPECT_EQ(view.HeaderOf(-1), u"");
  EXPECT_EQ(view.HeaderOf(2), u"");
}

TEST_F(ListModelTest, RefusesRowIndicesOutOfRange) {
  view.AddRow(u"a", -1, Items(u"A"));
  EXPECT_THROW(view.Row(1), std::out_of_range);
  EXPECT_THROW(view.SetChecked(-1, true), std::out_of_range);
  EXPECT_THROW(view.SetSubItem(3, SubItem::Desc, u"x"), std::out_of_range);
}

}  // namespace
