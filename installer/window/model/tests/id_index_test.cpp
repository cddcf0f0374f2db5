/*
 * Checks IdIndex against the two ListModels it follows. The first test runs random adds, check
 * changes, sorts and column edits on both views. After each step it compares every key the index
 * holds for each row with a full scan of the views. The second test checks the candidate lists
 * that TakeMainCandidates and TakeDetailCandidates hand out, and the Captioned query. A
 * FakePlatform is installed through ScopedPlatform for each test, and the scans fold case with
 * FakeLower.
 */
#include "installer/window/model/id_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// Builds a row's columns with a name derived from id, so rows of equal id share a name. The
// prerequisite goes in the column the index reads as Prereq.
std::array<std::u16string, kSubItemCount> Items(const std::u16string& id, const std::u16string& prereq) {
  return {u"N" + id, id, u"c:\\x.exe", u"", u"", prereq, u"0"};
}

std::u16string Lowered(std::u16string text) {
  for (auto& c : text) c = FakeLower(c);
  return text;
}

class IdIndexTest : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform scoped{machine};

  // Copies the RowIndices into a vector so EXPECT_EQ can compare them and print both sides.
  static std::vector<int> Rows(const RowIndices& rows) { return {rows.begin(), rows.end()}; }

  // The rows of view whose column item equals text (exactly, or without regard to case), in
  // index order: what the index must hold for that key.
  static std::vector<int> Scan(const ListModel& view, SubItem item, const std::u16string& text, bool lowered = false) {
    std::vector<int> rows;
    for (int i = 0; i < view.Count(); ++i) {
      const std::u16string& value = view.Row(i).Text(item);
      // With lowered set, both sides pass through FakeLower, so "a" and "A" match; otherwise only
      // equal text matches.
      if (lowered ? Lowered(value) == Lowered(text) : value == text) rows.push_back(i);
    }
    return rows;
  }

  // Compares every key the index holds for a row with a direct reading of both views.
  static void ExpectAgreesWithTheViews(const IdIndex& index, const ListModel& main, const ListModel& detail,
                                       const std::string& when) {
    // ASSERT rather than EXPECT because the per-row reads below index these vectors by row. A
    // wrong size would read past their end, and ASSERT leaves the helper at once.
    ASSERT_EQ(index.mainKeys.size(), static_cast<std::size_t>(main.Count())) << when;
    ASSERT_EQ(index.detailKeys.size(), static_cast<std::size_t>(detail.Count())) << when;
    // Counts (main row, detail row) pairs with exactly equal ids. For example, main ids a, a and
    // detail ids a, b give 2.
    long long pairs = 0;
    for (int i = 0; i < main.Count(); ++i) pairs += static_cast<long long>(Scan(detail, SubItem::Id, main.Row(i).Id()).size());
    EXPECT_EQ(index.pairs, pairs) << when;
    for (const bool isMain : {true, false}) {
      const ListModel& view = isMain ? main : detail;
      const auto& keys = isMain ? index.mainKeys : index.detailKeys;
      for (int i = 0; i < view.Count(); ++i) {
        const ListRow& row = view.Row(i);
        const std::string at = when + (isMain ? ", main row " : ", detail row ") + std::to_string(i);
        const IdIndex::RowKeys& k = keys[static_cast<std::size_t>(i)];
        // Rows added with an empty caption must read false here.
        EXPECT_EQ(k.Captioned, !row.Caption.empty()) << at;
        const IdIndex::ExactKey& id = index.exact.at(static_cast<std::size_t>(k.Id));
        EXPECT_EQ(Rows(id.MainIds), Scan(main, SubItem::Id, row.Id())) << at;
        EXPECT_EQ(Rows(id.DetailIds), Scan(detail, SubItem::Id, row.Id())) << at;
        // An empty id must list no prerequisite rows, although rows without a prerequisite carry
        // the empty text in that column: an empty prereq names nothing.
        EXPECT_EQ(Rows(id.MainPrereqs), row.Id().empty() ? std::vector<int>{} : Scan(main, SubItem::Prereq, row.Id())) << at;
        EXPECT_EQ(Rows(id.DetailPrereqs), row.Id().empty() ? std::vector<int>{} : Scan(detail, SubItem::Prereq, row.Id()))
            << at;
        // The exact key also counts how many detail rows of that id are checked; the scan recounts
        // them directly.
        int checked = 0;
        for (int d : Scan(detail, SubItem::Id, row.Id())) checked += detail.Checked(d) ? 1 : 0;
        EXPECT_EQ(id.DetailChecked, checked) << at;
        // A row without a prerequisite holds -1; otherwise it holds the exact key of the id it
        // names, which may belong to no row.
        if (row.Prereq().empty()) {
          EXPECT_EQ(k.Prereq, -1) << at;
        } else {
          EXPECT_EQ(Rows(index.exact.at(static_cast<std::size_t>(k.Prereq)).MainIds), Scan(main, SubItem::Id, row.Prereq())) << at;
        }
        // The lowered key groups ids equal without regard to case. It lists main rows but keeps
        // only totals for the detail rows.
        const IdIndex::LowerKey& low = index.lower.at(static_cast<std::size_t>(k.Lower));
        EXPECT_EQ(Rows(low.MainRows), Scan(main, SubItem::Id, row.Id(), true)) << at;
        const std::vector<int> lowDetail = Scan(detail, SubItem::Id, row.Id(), true);
        int lowChecked = 0;
        for (int d : lowDetail) lowChecked += detail.Checked(d) ? 1 : 0;
        EXPECT_EQ(low.DetailCount, static_cast<int>(lowDetail.size())) << at;
        EXPECT_EQ(low.DetailChecked, lowChecked) << at;
      }
    }
  }
};

TEST_F(IdIndexTest, FollowsAddsChecksSortsAndEditsOfBothViews) {
  // A fixed seed repeats the same steps on every run, so the round and step in a failure message
  // can be replayed.
  std::mt19937 random(20261212);
  // "a" and "A" make exact and lowered keys differ, and "" covers rows without an id.
  const std::u16string ids[] = {u"a", u"A", u"b", u"c", u"", u"d"};
  for (int round = 0; round < 40; ++round) {
    ListModel main, detail;
    IdIndex index(main, detail);
    for (int step = 0; step < 30; ++step) {
      const int kind = static_cast<int>(random() % 6);
      ListModel& view = random() % 2 == 0 ? main : detail;
      const std::u16string id = ids[random() % 6], prereq = ids[random() % 6];
      std::string what;
      // Adds also happen whenever the chosen view is empty, since the other kinds need a row.
      // About one add in eight has an empty caption.
      if (kind <= 2 || view.Count() == 0) {
        // The caption has the "priority;group;id" form that AddCommandRow gives its rows: priority
        // 50, no group.
        view.AddRow(random() % 8 == 0 ? u"" : u"50;;" + id, -1, Items(id, prereq));
        what = "add";
      } else if (kind == 3) {
        view.SetChecked(static_cast<int>(random() % static_cast<unsigned>(view.Count())), random() % 2 == 0);
        what = "check";
      } else if (kind == 4) {
        view.SortByCaption();
        what = "sort";
      } else {
        view.SetSubItem(static_cast<int>(random() % static_cast<unsigned>(view.Count())), random() % 2 == 0 ? SubItem::Id : SubItem::Prereq,
                        id);
        what = "edit";
      }
      ExpectAgreesWithTheViews(index, main, detail, "round " + std::to_string(round) + " step " + std::to_string(step) + " " + what);
      // Stops at the first failing step, since the later ones would only repeat it.
      if (HasFailure()) return;
    }
  }
}

TEST_F(IdIndexTest, AChangeMarksTheKeysOfItsRowOnceForTheNextMirroringOfEachDirection) {
  ListModel main, detail;
  IdIndex index(main, detail);
  main.AddRow(u"50;;a", -1, Items(u"a", u""));
  detail.AddRow(u"50;;A", -1, Items(u"A", u""));
  detail.AddRow(u"", -1, Items(u"b", u""));
  // Drains both candidate lists after loading, so the checks below see only later changes.
  index.TakeMainCandidates();
  index.TakeDetailCandidates();
  EXPECT_TRUE(index.TakeMainCandidates().empty());
  EXPECT_TRUE(index.TakeDetailCandidates().empty());
  // Checking and then unchecking the same row marks its key once, not twice.
  detail.SetChecked(0, true);
  detail.SetChecked(0, false);
  EXPECT_EQ(index.TakeMainCandidates(), std::vector<int>{index.detailKeys[0].Id});
  // "a" and "A" are two exact keys and one lowered key.
  EXPECT_NE(index.detailKeys[0].Id, index.mainKeys[0].Id);
  // The detail change puts its lowered key into the other list; "A" folds with "a", so that key is
  // the main row's lowered key.
  EXPECT_EQ(index.TakeDetailCandidates(), std::vector<int>{index.mainKeys[0].Lower});
  main.SetChecked(0, true);
  // Clearing the main candidates leaves the lowered key that the main row's check put into the
  // detail list.
  index.ClearMainCandidates();
  EXPECT_TRUE(index.TakeMainCandidates().empty());
  EXPECT_EQ(index.TakeDetailCandidates(), std::vector<int>{index.mainKeys[0].Lower});
  EXPECT_TRUE(index.Captioned(true, 0));
  EXPECT_TRUE(index.Captioned(false, 0));
  EXPECT_FALSE(index.Captioned(false, 1));
  // Row 1 has an empty caption and row 2 does not exist. Both read false, as -1 does, instead of
  // throwing.
  EXPECT_FALSE(index.Captioned(false, 2));
  EXPECT_FALSE(index.Captioned(true, -1));
}

}  // namespace
