/*
 * Checks SelectionLists end to end. Packages go in through AddCommandRow, as the loader adds them.
 * Both views are sorted and the detail handler runs with -1, then marks change on the views
 * themselves so the subscribed handlers apply the rules. Most tests assert both views' marks and
 * the install button for one rule. The last test compares the indexed rules with Reference, a
 * direct reading of the same rules, on random lists without cycles.
 */
#include "installer/window/model/selection_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// A package as the tests describe it. commands is the number of its detail rows, and each row
// shares id, prereq and checked.
struct Package {
  std::u16string id;
  std::u16string name;
  std::u16string prereq;
  bool checked = true;
  int commands = 1;
  std::u16string group = u"";
  std::u16string desc = u"";
};

// Adds a package's rows the way the package loader does, one command after the other.
void AddPackage(SelectionLists& lists, const Package& p) {
  for (int c = 0; c < p.commands; ++c) {
    // The fields follow CommandRow's order: priority, group, id, package name, command name (such
    // as "B #1"), path, param, desc, prereq, debug and checked. Integrity and TimeoutSeconds keep
    // their defaults. The digit form suits up to nine commands.
    lists.AddCommandRow({u"50", p.group, p.id, p.name, p.name + u" #" + std::u16string(1, char16_t(u'1' + c)),
                         u"c:\\x.exe", u"", p.desc, p.prereq, u"0", p.checked});
  }
}

// Gives one character per row in index order: "x" for checked, "." for unchecked. For example,
// "x." means only row 0 is checked.
std::u16string Marks(const ListModel& view) {
  std::u16string out;
  for (int i = 0; i < view.Count(); ++i) out += view.Checked(i) ? u'x' : u'.';
  return out;
}

std::vector<int> RowsWithId(const ListModel& view, const std::u16string& id) {
  std::vector<int> rows;
  for (int i = 0; i < view.Count(); ++i)
    if (view.Row(i).Id() == id) rows.push_back(i);
  return rows;
}

class SelectionRulesTest : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform scoped{machine};
  SelectionLists lists;

  // Follows start-up order: load all packages, sort the detail view and then the main view, then
  // synchronise everything once with row -1.
  void Load(const std::vector<Package>& packages) {
    for (const Package& p : packages) AddPackage(lists, p);
    lists.InstallListDetail.SortByCaption();
    lists.InstallList.SortByCaption();
    lists.InstallListDetailItemChecked(-1);
  }
  // Reads true when every detail row of that id is checked, and also when no row has that id.
  bool DetailChecked(const std::u16string& id) {
    for (int i : RowsWithId(lists.InstallListDetail, id))
      if (!lists.InstallListDetail.Checked(i)) return false;
    return true;
  }
  bool DetailUnchecked(const std::u16string& id) {
    for (int i : RowsWithId(lists.InstallListDetail, id))
      if (lists.InstallListDetail.Checked(i)) return false;
    return true;
  }
  // Reads the first main row of that id; at(0) throws when there is none.
  bool MainChecked(const std::u16string& id) { return lists.InstallList.Checked(RowsWithId(lists.InstallList, id).at(0)); }
};

TEST_F(SelectionRulesTest, CheckingACommandChecksItsPrerequisiteAndTheMainRowsFollow) {
  // Both b and a have two commands, a needs b, and everything starts unchecked.
  Load({{u"b", u"B", u"", false, 2}, {u"a", u"A", u"b", false, 2}, {u"c", u"C", u"", false, 1}});
  ASSERT_FALSE(lists.InstallEnabled());
  // Only a's second command is checked; its prerequisite walk reaches both of b's commands.
  lists.InstallListDetail.SetChecked(RowsWithId(lists.InstallListDetail, u"a")[1], true);
  EXPECT_TRUE(DetailChecked(u"b"));
  // The other command of A keeps its state.
  EXPECT_FALSE(lists.InstallListDetail.Checked(RowsWithId(lists.InstallListDetail, u"a")[0]));
  EXPECT_TRUE(MainChecked(u"a"));
  EXPECT_TRUE(MainChecked(u"b"));
  EXPECT_FALSE(MainChecked(u"c"));
  // Install is now on because the detail handler counts checked detail rows, and there are at
  // least three.
  EXPECT_TRUE(lists.InstallEnabled());
}

TEST_F(SelectionRulesTest, UncheckingAPrerequisiteUnchecksEverythingThatNeedsItTransitively) {
  // mid has two commands, and the chain is top needs mid, which needs base.
  Load({{u"base", u"Base", u""}, {u"mid", u"Mid", u"base", true, 2}, {u"top", u"Top", u"mid"}, {u"free", u"Free", u""}});
  // Unchecking base's only command unchecks mid's two commands, then top's, through the
  // prerequisite chain.
  lists.InstallListDetail.SetChecked(RowsWithId(lists.InstallListDetail, u"base")[0], false);
  EXPECT_TRUE(DetailUnchecked(u"mid"));
  EXPECT_TRUE(DetailUnchecked(u"top"));
  EXPECT_TRUE(DetailChecked(u"free"));
  EXPECT_EQ(Marks(lists.InstallList), u".x..");  // base, free, mid, top sorted by id
  EXPECT_EQ(lists.InstallList.Row(3).Id(), u"top");
  EXPECT_FALSE(MainChecked(u"base"));
  EXPECT_TRUE(MainChecked(u"free"));
}

TEST_F(SelectionRulesTest, AMainRowIsCheckedWhenAnyOfItsCommandsIs) {
  Load({{u"p", u"P", u"", false, 3}});
  // Two commands stay unchecked, yet the main row follows the one checked command.
  lists.InstallListDetail.SetChecked(2, true);
  EXPECT_EQ(Marks(lists.InstallListDetail), u"..x");
  EXPECT_EQ(Marks(lists.InstallList), u"x");
  // With no command of the package checked, the main row is unchecked again.
  lists.InstallListDetail.SetChecked(2, false);
  EXPECT_EQ(Marks(lists.InstallList), u".");
}

TEST_F(SelectionRulesTest, TwoMainRowsWithOneIdFollowTheLaterOneAndTheDetailViewMovesBoth) {
  // Two packages with one id but different names get two main rows and one detail row each.
  Load({{u"dup", u"First", u"", true, 1}, {u"dup", u"Second", u"", true, 1}});
  ASSERT_EQ(lists.InstallList.Count(), 2);
  // Unchecking the later main row: every detail row takes its state.
  lists.InstallList.SetChecked(1, false);
  EXPECT_EQ(Marks(lists.InstallListDetail), u"..");
  // The main handler writes only the detail view, so main row 0 keeps its mark.
  EXPECT_EQ(Marks(lists.InstallList), u"x.");
  // Unchecking the earlier one and rechecking it: the later main row still decides.
  lists.InstallList.SetChecked(0, false);
  lists.InstallList.SetChecked(0, true);
  EXPECT_EQ(Marks(lists.InstallListDetail), u"..");
  // A change in the detail view gives both main rows the same state.
  lists.InstallListDetail.SetChecked(0, true);
  EXPECT_EQ(Marks(lists.InstallList), u"xx");
}

TEST_F(SelectionRulesTest, ASecondPackageOfTheSameNameGetsNoMainRow) {
  // Names compare without regard to case, so the second package's two commands go only to the
  // detail view.
  Load({{u"one", u"Runtime", u""}, {u"two", u"RUNTIME", u"", true, 2}});
  EXPECT_EQ(lists.InstallList.Count(), 1);
  EXPECT_EQ(lists.InstallListDetail.Count(), 3);
  EXPECT_EQ(lists.InstallList.Row(0).Id(), u"one");
}

TEST_F(SelectionRulesTest, InstallButtonFollowsTheRuleOfEachView) {
  Load({{u"a", u"A", u""}, {u"b", u"B", u""}});
  ASSERT_TRUE(lists.InstallEnabled());
  // The main view counts matching pairs, checked or not.
  lists.InstallList.SetChecked(0, false);
  lists.InstallList.SetChecked(1, false);
  EXPECT_EQ(Marks(lists.InstallListDetail), u"..");
  // After a main change, install is on when any main row and detail row share an id. Two such
  // pairs exist here, though none is checked.
  EXPECT_TRUE(lists.InstallEnabled());
  // The detail view counts checked rows.
  lists.InstallListDetail.SetChecked(0, true);
  EXPECT_TRUE(lists.InstallEnabled());
  lists.InstallListDetail.SetChecked(0, false);
  EXPECT_FALSE(lists.InstallEnabled());
}

TEST_F(SelectionRulesTest, MainRowsWithoutCommandsDoNotEnableInstalling) {
  // A main row whose id no detail row carries (only possible through another package's name).
  lists.InstallList.AddRow(u"50;;lonely", -1, {u"Lonely", u"lonely", u"", u"", u"", u"", u"0"});
  lists.InstallList.SetChecked(0, true);
  // No main row shares an id with a detail row, so the pair count is 0 and install stays off.
  EXPECT_FALSE(lists.InstallEnabled());
  EXPECT_EQ(lists.InstallListDetail.Count(), 0);
}

TEST_F(SelectionRulesTest, ChkAllOffAndOnMovesEveryRowThatSharesAnId) {
  // b needs a and starts unchecked, which gives four detail rows: two for A and one each for B and
  // C.
  Load({{u"a", u"A", u"", true, 2}, {u"b", u"B", u"a", false, 1}, {u"c", u"C", u"", true, 1}});
  lists.chk_allClick(false);
  EXPECT_EQ(Marks(lists.InstallList), u"...");
  EXPECT_EQ(Marks(lists.InstallListDetail), u"....");
  // Every main row is checked in index order, and each change is mirrored, so b ends checked too.
  lists.chk_allClick(true);
  EXPECT_EQ(Marks(lists.InstallList), u"xxx");
  EXPECT_EQ(Marks(lists.InstallListDetail), u"xxxx");
}

TEST_F(SelectionRulesTest, AMainViewChangeResetsCommandsTheUserMixedInOtherPackages) {
  Load({{u"a", u"A", u"", true, 2}, {u"b", u"B", u"", true, 1}});
  lists.InstallListDetail.SetChecked(0, false);  // one command of A off; A's main row stays checked
  ASSERT_EQ(Marks(lists.InstallListDetail), u".xx");
  ASSERT_EQ(Marks(lists.InstallList), u"xx");
  lists.InstallList.SetChecked(1, false);  // B off in the main view: A's commands follow A again
  // Only B changed in the main view, yet A's unchecked command takes A's main mark again.
  EXPECT_EQ(Marks(lists.InstallListDetail), u"xx.");
}

TEST_F(SelectionRulesTest, EveryHandledChangeStopsTheCountdownAndDisablesPause) {
  Load({{u"a", u"A", u""}});
  std::vector<ControlChange> seen;
  lists.SubscribeControls([&](ControlChange c) { seen.push_back(c); });
  // Pause is turned on first, and the recorded notifications are cleared, so only those of the
  // check change below are inspected.
  lists.SetPauseEnabled(true);
  seen.clear();
  lists.InstallList.SetChecked(0, false);
  EXPECT_FALSE(lists.PauseEnabled());
  EXPECT_NE(std::find(seen.begin(), seen.end(), ControlChange::StopCountdown), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), ControlChange::PauseEnabled), seen.end());
}

TEST_F(SelectionRulesTest, ChangesOfRowsWithoutCaptionAreIgnored) {
  std::vector<ControlChange> seen;
  lists.SubscribeControls([&](ControlChange c) { seen.push_back(c); });
  // Rows without a caption, added directly to both views; the handlers ignore their changes.
  lists.InstallListDetail.AddRow(u"", -1, {u"X", u"x", u"", u"", u"", u"", u"0"});
  lists.InstallList.AddRow(u"", -1, {u"X", u"x", u"", u"", u"", u"", u"0"});
  lists.InstallListDetail.SetChecked(0, true);
  lists.InstallList.SetChecked(0, true);
  lists.InstallList.SetChecked(0, false);
  // Checking the main row did check the detail row, and unchecking it did not mirror back.
  EXPECT_TRUE(lists.InstallListDetail.Checked(0));  // no mirroring happened
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ControlChange::StopCountdown), 0);
  EXPECT_FALSE(lists.InstallEnabled());
}

TEST_F(SelectionRulesTest, CyclesSelfReferencesAndEmptyIdsEnd) {
  // a and b need each other, self needs itself, one package has no id, and plain has no
  // prerequisite.
  Load({{u"a", u"A", u"b", false}, {u"b", u"B", u"a", false}, {u"self", u"Self", u"self", false},
        {u"", u"NoId", u"", false}, {u"plain", u"Plain", u"", false}});
  lists.InstallListDetail.SetChecked(RowsWithId(lists.InstallListDetail, u"a")[0], true);
  EXPECT_TRUE(DetailChecked(u"a"));
  EXPECT_TRUE(DetailChecked(u"b"));
  lists.InstallList.SetChecked(RowsWithId(lists.InstallList, u"self")[0], true);
  EXPECT_TRUE(DetailChecked(u"self"));
  // An empty prereq names nothing: checking a package without one leaves the id-less one alone.
  lists.InstallListDetail.SetChecked(RowsWithId(lists.InstallListDetail, u"plain")[0], true);
  EXPECT_TRUE(DetailUnchecked(u""));
  // Unchecking b unchecks a, which needs it. The walk then comes back to b, already visited, and
  // stops.
  lists.InstallList.SetChecked(RowsWithId(lists.InstallList, u"b")[0], false);
  EXPECT_TRUE(DetailUnchecked(u"a"));
  EXPECT_TRUE(DetailUnchecked(u"b"));
  EXPECT_TRUE(DetailChecked(u"plain"));
}

// A chain of 20000 packages, each needing the one before. Checking the last must check all of
// them, and unchecking the first must uncheck all of them.
TEST_F(SelectionRulesTest, LongPrerequisiteChainsDoNotExhaustTheStack) {
  std::vector<Package> chain;
  for (int i = 0; i < 20000; ++i) {
    const std::u16string id = FromUtf8("p" + std::to_string(i));
    chain.push_back({id, id, i == 0 ? u"" : FromUtf8("p" + std::to_string(i - 1)), false});
  }
  Load(chain);
  lists.InstallList.SetChecked(RowsWithId(lists.InstallList, u"p19999")[0], true);
  EXPECT_EQ(lists.InstallListDetail.CheckedCount(), 20000);
  lists.InstallList.SetChecked(RowsWithId(lists.InstallList, u"p0")[0], false);
  EXPECT_EQ(lists.InstallListDetail.CheckedCount(), 0);
  EXPECT_EQ(lists.InstallList.CheckedCount(), 0);
}

TEST_F(SelectionRulesTest, TheGuardReopensWhenAnObserverFails) {
  Load({{u"a", u"A", u""}, {u"b", u"B", u"a"}});
  bool fail = true;
  // This listener comes after the lists' own handler and throws on any detail check change. The
  // throw leaves through the rules and out of InstallList.SetChecked.
  lists.InstallListDetail.Subscribe([&](ListModel&, const ListEvent& e) {
    if (fail && e.Kind == ListChange::CheckChanged) throw std::runtime_error("view gone");
  });
  EXPECT_THROW(lists.InstallList.SetChecked(0, false), std::runtime_error);
  EXPECT_TRUE(lists.CheckEventsEnabled);
  fail = false;
  // With the guard open again, the rules run in full: a's recheck and uncheck unchecks b, which
  // needs a.
  lists.InstallList.SetChecked(0, true);
  lists.InstallList.SetChecked(0, false);
  EXPECT_TRUE(DetailUnchecked(u"b"));
}

TEST_F(SelectionRulesTest, RowsAddedAfterSortingTakeTheirPlaceAndFollowTheRules) {
  Load({{u"a", u"A", u"", false}, {u"c", u"C", u"", false}});
  // A package loaded late sorts between the two; checking it checks its prerequisite.
  AddPackage(lists, {u"b", u"B", u"c", true});
  // After the earlier sort, a row added later takes its sorted place in both views instead of
  // going to the end.
  EXPECT_EQ(lists.InstallList.Row(1).Id(), u"b");
  EXPECT_EQ(lists.InstallListDetail.Row(1).Id(), u"b");
  // b is checked as loaded, and its check runs the rules, checking c, its prerequisite; a stays
  // unchecked.
  EXPECT_EQ(Marks(lists.InstallListDetail), u".xx");
  EXPECT_EQ(Marks(lists.InstallList), u".xx");
  lists.InstallList.SetChecked(2, false);  // c off: b needs it
  EXPECT_EQ(Marks(lists.InstallListDetail), u"...");
  // The name lookup ignores case, so "c" finds the main row named "C" at index 2.
  EXPECT_EQ(SelectionLists::GetListItemIDX(&lists.InstallList, u"c"), 2);
}

TEST_F(SelectionRulesTest, GroupsAreSharedByNumberAndAnEmptyNameHasNone) {
  const struct {
    std::u16string name;
    int expected;
  } rows[] = {{u"Runtimes", 0}, {u"Tools", 1}, {u"", -1}, {u"Runtimes", 0}, {u"runtimes", 2}};
  for (const auto& row : rows) EXPECT_EQ(lists.GetGroupID(row.name), row.expected) << ToUtf8(row.name);
  ASSERT_EQ(lists.InstallList.GroupCount(), 3);
  // Each group has the same header and number in both views.
  for (int g = 0; g < 3; ++g) EXPECT_EQ(lists.InstallList.GroupHeader(g), lists.InstallListDetail.GroupHeader(g));
  EXPECT_EQ(SelectionLists::GetListItemIDX(nullptr, u"x"), -1);
}

TEST_F(SelectionRulesTest, CaptionsAreTheFormsInitialOnesUntilTheTranslationsSetThem) {
  // Before SetCaptions, the captions are the initial ones the class starts with.
  EXPECT_EQ(lists.ChkAllCaption(), u"Alles");
  EXPECT_EQ(lists.InstallCaption(), u"Installieren");
  EXPECT_EQ(lists.PauseCaption(), u"Pause");
  std::vector<ControlChange> changes;
  lists.SubscribeControls([&](ControlChange change) { changes.push_back(change); });
  lists.SetCaptions(u"Alle", u"Install", u"Halt");
  // One SetCaptions sends a single CaptionsChanged, whichever captions it changes.
  EXPECT_EQ(changes, std::vector<ControlChange>{ControlChange::CaptionsChanged});
  EXPECT_EQ(lists.ChkAllCaption(), u"Alle");
  EXPECT_EQ(lists.InstallCaption(), u"Install");
  EXPECT_EQ(lists.PauseCaption(), u"Halt");
}

TEST_F(SelectionRulesTest, AClickShowsTheDescriptionOfTheSelectedRow) {
  Load({{u"a", u"A", u"", true, 1, u"", u"Laufzeit"}, {u"b", u"B", u""}});
  EXPECT_EQ(SelectionLists::InstallListClick(lists.InstallList, 0), std::optional<std::u16string>(u"Laufzeit"));
  // Detail row 1 is b, whose desc is empty. A selected row gives empty text, while no selection
  // gives nullopt.
  EXPECT_EQ(SelectionLists::InstallListClick(lists.InstallListDetail, 1), std::optional<std::u16string>(u""));
  EXPECT_EQ(SelectionLists::InstallListClick(lists.InstallList, -1), std::nullopt);
}

// ---- The indexed rules against a direct reading of them, on random small lists ----

struct RefRow {
  std::u16string caption, name, id, prereq;
  bool checked = false;
};

// Walks every row on every step, exactly as the rules read; recursion without a visit guard, so
// only acyclic data may be given to it.
class Reference {
public:
  // guard plays CheckEventsEnabled, and install plays InstallEnabled.
  std::vector<RefRow> main, detail;
  bool guard = true;
  bool install = false;

  // Only a real change runs a handler, as ListModel reports only real changes.
  void Set(bool isMain, int i, bool state) {
    RefRow& r = (isMain ? main : detail)[static_cast<std::size_t>(i)];
    if (r.checked == state) return;
    r.checked = state;
    if (isMain) MainChecked(i); else DetailChecked(i);
  }
  // Applies one step of the prerequisite rule from the changed row to the target. A checked row
  // checks the target it names, and an unchecked row unchecks a target that names it. Each change
  // then starts the same step from the target to every row.
  void Apply(bool isMain, int target, int changed) {
    auto& v = isMain ? main : detail;
    // Copies rather than references, since the Set calls below may change both rows.
    const RefRow t = v[static_cast<std::size_t>(target)], c = v[static_cast<std::size_t>(changed)];
    if (!c.prereq.empty() && t.id == c.prereq && c.checked) Set(isMain, target, true);
    else if (!c.id.empty() && t.prereq == c.id && !c.checked) Set(isMain, target, false);
    else return;
    for (std::size_t r = 0; r < v.size(); ++r) Apply(isMain, static_cast<int>(r), target);
  }
  void MainChecked(int row) {
    if (!guard) return;
    // Closing the guard keeps Set calls made here from re-entering the handlers. The walk spreads
    // through Apply's own recursion instead.
    guard = false;
    for (std::size_t r = 0; r < main.size(); ++r) Apply(true, static_cast<int>(r), row);
    int counter = 0;
    for (auto& m : main)
      for (std::size_t d = 0; d < detail.size(); ++d)
        if (detail[d].id == m.id) { ++counter; Set(false, static_cast<int>(d), m.checked); }
    install = counter > 0;
    guard = true;
  }
  void DetailChecked(int row) {
    if (!guard) return;
    guard = false;
    // Row -1 skips the prerequisite walk and only synchronises the main view and install.
    if (row >= 0)
      for (std::size_t r = 0; r < detail.size(); ++r) Apply(false, static_cast<int>(r), row);
    int counter = 0;
    for (auto& d : detail) counter += d.checked ? 1 : 0;
    for (std::size_t m = 0; m < main.size(); ++m) {
      bool any = false, checked = false;
      for (auto& d : detail)
        if (FakeLower16(d.id) == FakeLower16(main[m].id)) { any = true; checked = checked || d.checked; }
      // A main row with no detail row of a matching id, compared without case, keeps its mark.
      if (any) Set(true, static_cast<int>(m), checked);
    }
    guard = true;
    install = counter > 0;
  }
  static std::u16string FakeLower16(std::u16string s) {
    for (auto& c : s) c = FakeLower(c);
    return s;
  }
};

TEST_F(SelectionRulesTest, IndexedRulesAgreeWithADirectReadingOnRandomLists) {
  // A fixed seed makes every round repeat on every run.
  std::mt19937 random(20261211);
  const std::u16string ids[] = {u"a", u"A", u"b", u"c", u"C", u"d", u"e"};
  for (int round = 0; round < 300; ++round) {
    SelectionLists model;
    Reference ref;
    const int packages = 1 + static_cast<int>(random() % 7);
    // Room made beforehand, for fewer or more packages than come, changes nothing.
    if (round % 2 == 1) model.Reserve(static_cast<int>(random() % 10));
    for (int p = 0; p < packages; ++p) {
      Package pkg;
      pkg.id = ids[random() % 7];
      // Prerequisites point to letters later in the alphabet only (case aside), so no cycles.
      const std::u16string later[] = {u"", u"b", u"c", u"d", u"e", u"x"};
      pkg.prereq = later[random() % 6];
      // A prerequisite is kept only when it sorts after the id without regard to case. For
      // example, id "c" drops prereq "b", and id "C" drops "c". "x" names no package at all.
      if (!pkg.prereq.empty() && Reference::FakeLower16(pkg.prereq) <= Reference::FakeLower16(pkg.id)) pkg.prereq.clear();
      // Names come from the same letters plus "n", so packages can share a name, and "an" and "An"
      // also collide.
      pkg.name = ids[random() % 7] + u"n";
      pkg.checked = random() % 2 == 0;
      pkg.commands = 1 + static_cast<int>(random() % 3);
      AddPackage(model, pkg);
      // The same loading steps on the reference.
      for (int c = 0; c < pkg.commands; ++c) {
        ref.detail.push_back({u"50;;" + pkg.id, pkg.name, pkg.id, pkg.prereq, false});
        ref.Set(false, static_cast<int>(ref.detail.size()) - 1, pkg.checked);
        bool named = false;
        for (auto& m : ref.main) named = named || Reference::FakeLower16(m.name) == Reference::FakeLower16(pkg.name);
        if (!named) {
          ref.main.push_back({u"50;;" + pkg.id, pkg.name, pkg.id, pkg.prereq, false});
          ref.Set(true, static_cast<int>(ref.main.size()) - 1, ref.detail.back().checked);
        }
      }
    }
    // A stable sort by the fake platform's comparison, matching the order the test expects
    // SortByCaption to give.
    auto sortRef = [&](std::vector<RefRow>& rows) {
      std::stable_sort(rows.begin(), rows.end(),
                       [&](const RefRow& x, const RefRow& y) { return machine.CompareStrings(x.caption, y.caption) < 0; });
    };
    model.InstallListDetail.SortByCaption();
    model.InstallList.SortByCaption();
    sortRef(ref.detail);
    sortRef(ref.main);
    // Both sides then run the start-up synchronisation with -1.
    model.InstallListDetailItemChecked(-1);
    ref.DetailChecked(-1);
    for (int step = 0; step < 12; ++step) {
      const int kind = static_cast<int>(random() % 5);
      const bool state = random() % 2 == 0;
      std::string what;
      if (kind == 0) {
        model.chk_allClick(state);
        // chk_all is replayed as a Set of every main row in index order, each running the rules.
        for (std::size_t m = 0; m < ref.main.size(); ++m) ref.Set(true, static_cast<int>(m), state);
        what = "chk_all";
      } else if (kind <= 2) {
        const int m = static_cast<int>(random() % ref.main.size());
        model.InstallList.SetChecked(m, state);
        ref.Set(true, m, state);
        what = "main " + std::to_string(m);
      } else {
        const int d = static_cast<int>(random() % ref.detail.size());
        model.InstallListDetail.SetChecked(d, state);
        ref.Set(false, d, state);
        what = "detail " + std::to_string(d);
      }
      std::u16string refMain, refDetail;
      for (auto& r : ref.main) refMain += r.checked ? u'x' : u'.';
      for (auto& r : ref.detail) refDetail += r.checked ? u'x' : u'.';
      // ASSERT ends the test at the first step where the two disagree; UTF-8 keeps the marks
      // readable in the message.
      ASSERT_EQ(ToUtf8(Marks(model.InstallList)), ToUtf8(refMain)) << "round " << round << " step " << step << " " << what;
      ASSERT_EQ(ToUtf8(Marks(model.InstallListDetail)), ToUtf8(refDetail)) << "round " << round << " step " << step << " " << what;
      ASSERT_EQ(model.InstallEnabled(), ref.install) << "round " << round << " step " << step << " " << what;
    }
  }
}

}  // namespace
