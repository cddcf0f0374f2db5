/*
 * Indexes the rows of two list models, main and detail, by interned keys: the exact id, its
 * lowercased form and an optional prerequisite id. Each exact key lists the main and detail rows
 * carrying it and the rows naming it as prerequisite, each lower key its main rows and counts of
 * detail rows, checked or not, and `pairs` counts main-detail row pairs sharing an exact id.
 * Subscriptions keep this current: appends at the end and check changes update in place, and most
 * other changes rebuild everything. Changed keys are queued as candidates until a caller takes or
 * clears them, and NextWalk hands out marks for the visit arrays.
 */
#include "installer/window/model/id_index.h"

#include <algorithm>
#include <utility>

#include "sysinfo/platform.h"

IdIndex::IdIndex(ListModel& main, ListModel& detail) : main_(main), detail_(detail) {
  // Built before subscribing, so the index starts from the models' current rows.
  Rebuild();
  mainToken_ = main_.Subscribe([this](ListModel& view, const ListEvent& event) { Follow(view, true, event); });
  detailToken_ = detail_.Subscribe([this](ListModel& view, const ListEvent& event) { Follow(view, false, event); });
}

IdIndex::~IdIndex() {
  // Unsubscribing stops callbacks into a destroyed index.
  main_.Unsubscribe(mainToken_);
  detail_.Unsubscribe(detailToken_);
}

void IdIndex::Follow(const ListModel& view, bool isMain, const ListEvent& event) {
  auto& keys = isMain ? mainKeys : detailKeys;
  switch (event.Kind) {
    case ListChange::RowAdded:
      // The cheap path needs the new row to be last and every earlier row already indexed; a row
      // inserted elsewhere shifts indices, so everything is rebuilt.
      if (event.Index == view.Count() - 1 && static_cast<int>(keys.size()) == event.Index)
        Append(view, isMain, event.Index);
      else
        Rebuild();
      break;
    case ListChange::Reordered:
      Reorder(view, isMain);
      break;
    case ListChange::TextChanged:
      // Edits that leave the id and prerequisite alone cost nothing.
      if (KeysChanged(view, isMain, event.Index)) Rebuild();
      break;
    case ListChange::CheckChanged: {
      const RowKeys& row = keys[static_cast<std::size_t>(event.Index)];
      if (!isMain) {
        // Only detail rows carry checked counts, adjusted by one either way; both keys are queued
        // in each case.
        const int delta = view.Checked(event.Index) ? 1 : -1;
        exact[static_cast<std::size_t>(row.Id)].DetailChecked += delta;
        lower[static_cast<std::size_t>(row.Lower)].DetailChecked += delta;
      }
      MarkExact(row.Id);
      MarkLower(row.Lower);
      break;
    }
    // Groups take no part in any key.
    case ListChange::GroupAdded:
    case ListChange::GroupRenamed:
      break;
  }
}

void IdIndex::Reserve(std::size_t mainRows, std::size_t detailRows) {
  const std::size_t keys = mainRows + 1;  // ids of the packages, and the empty one
  exactLookup.reserve(keys);
  lowerLookup.reserve(keys);
  exact.reserve(keys);
  exactText.reserve(keys);
  lower.reserve(keys);
  mainKeys.reserve(mainRows);
  detailKeys.reserve(detailRows);
  mainVisit.reserve(mainRows);
  detailVisit.reserve(detailRows);
}

bool IdIndex::Captioned(bool isMain, int index) const {
  const auto& keys = isMain ? mainKeys : detailKeys;
  const ListModel& view = isMain ? main_ : detail_;
  if (index < 0 || index >= view.Count()) return false;
  // Rows not yet indexed are answered from their caption.
  return static_cast<std::size_t>(index) < keys.size() ? keys[static_cast<std::size_t>(index)].Captioned
                                                       : !view.Row(index).Caption.empty();
}

int IdIndex::Exact(const std::u16string& text) {
  // The first sight of a text gets the next index: "a", "b", "a" give 0, 1, 0.
  const auto [it, added] = exactLookup.emplace(text, static_cast<int>(exact.size()));
  if (added) {
    exact.emplace_back();
    exactText.push_back(text);
  }
  return it->second;
}

int IdIndex::Lower(const std::u16string& text) {
  // "Foo" and "foo" share a lower key but have different exact keys.
  const auto [it, added] = lowerLookup.emplace(Platform::Current().LowerCase(text), static_cast<int>(lower.size()));
  if (added) lower.emplace_back();
  return it->second;
}

void IdIndex::MarkExact(int key) {
  // The flag keeps a key from being queued twice; -1, no prerequisite, is skipped.
  if (key < 0 || exact[static_cast<std::size_t>(key)].Candidate) return;
  exact[static_cast<std::size_t>(key)].Candidate = true;
  mainCandidates.push_back(key);
}

void IdIndex::MarkLower(int key) {
  if (key < 0 || lower[static_cast<std::size_t>(key)].Candidate) return;
  lower[static_cast<std::size_t>(key)].Candidate = true;
  detailCandidates.push_back(key);
}

std::vector<int> IdIndex::TakeMainCandidates() {
  std::vector<int> keys;
  // Swapping hands out the queue and leaves it empty; clearing the flags lets the keys be queued
  // again.
  keys.swap(mainCandidates);
  for (int key : keys) exact[static_cast<std::size_t>(key)].Candidate = false;
  return keys;
}

std::vector<int> IdIndex::TakeDetailCandidates() {
  std::vector<int> keys;
  keys.swap(detailCandidates);
  for (int key : keys) lower[static_cast<std::size_t>(key)].Candidate = false;
  return keys;
}

void IdIndex::ClearMainCandidates() {
  for (int key : mainCandidates) exact[static_cast<std::size_t>(key)].Candidate = false;
  mainCandidates.clear();
}

void IdIndex::ClearDetailCandidates() {
  for (int key : detailCandidates) lower[static_cast<std::size_t>(key)].Candidate = false;
  detailCandidates.clear();
}

void IdIndex::Append(const ListModel& view, bool isMain, int index) {
  const ListRow& row = view.Row(index);
  RowKeys keys;
  keys.Id = Exact(row.Id());
  keys.Lower = Lower(row.Id());
  keys.Prereq = row.Prereq().empty() ? -1 : Exact(row.Prereq());
  keys.Captioned = !row.Caption.empty();
  ExactKey& id = exact[static_cast<std::size_t>(keys.Id)];
  LowerKey& low = lower[static_cast<std::size_t>(keys.Lower)];
  if (isMain) {
    id.MainIds.push_back(index);
    low.MainRows.push_back(index);
    // Pairs grow by the rows with this id on the other side: two main rows with id X and then a
    // detail row X add 2.
    pairs += static_cast<long long>(id.DetailIds.size());
    if (keys.Prereq >= 0) exact[static_cast<std::size_t>(keys.Prereq)].MainPrereqs.push_back(index);
    mainKeys.push_back(keys);
    mainVisit.push_back(0);
  } else {
    id.DetailIds.push_back(index);
    pairs += static_cast<long long>(id.MainIds.size());
    low.DetailCount += 1;
    if (row.Checked) {
      id.DetailChecked += 1;
      low.DetailChecked += 1;
    }
    if (keys.Prereq >= 0) exact[static_cast<std::size_t>(keys.Prereq)].DetailPrereqs.push_back(index);
    detailKeys.push_back(keys);
    detailVisit.push_back(0);
  }
  MarkExact(keys.Id);
  MarkLower(keys.Lower);
}

void IdIndex::Rebuild() {
  exactLookup.clear();
  lowerLookup.clear();
  exact.clear();
  exactText.clear();
  lower.clear();
  mainKeys.clear();
  detailKeys.clear();
  mainCandidates.clear();
  detailCandidates.clear();
  mainVisit.clear();
  detailVisit.clear();
  pairs = 0;
  walk = 0;
  // Main rows first, then detail rows, with pairs and walk counted from zero.
  for (int i = 0; i < main_.Count(); ++i) Append(main_, true, i);
  for (int i = 0; i < detail_.Count(); ++i) Append(detail_, false, i);
}

void IdIndex::Reorder(const ListModel& view, bool isMain) {
  auto& keys = isMain ? mainKeys : detailKeys;
  const std::vector<int>& order = view.LastOrder();
  if (order.size() != keys.size()) {
    Rebuild();
    return;
  }
  std::vector<RowKeys> moved(keys.size());
  // The model's last order gives, for each new position, the row's old position; a size mismatch
  // was rebuilt above.
  for (std::size_t i = 0; i < order.size(); ++i) moved[i] = keys[static_cast<std::size_t>(order[i])];
  keys = std::move(moved);
  for (ExactKey& entry : exact) {
    (isMain ? entry.MainIds : entry.DetailIds).clear();
    (isMain ? entry.MainPrereqs : entry.DetailPrereqs).clear();
  }
  // Detail counts don't depend on positions, so lower keys need only their main rows redone.
  if (isMain)
    for (LowerKey& entry : lower) entry.MainRows.clear();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int row = static_cast<int>(i);
    const RowKeys& k = keys[i];
    ExactKey& id = exact[static_cast<std::size_t>(k.Id)];
    (isMain ? id.MainIds : id.DetailIds).push_back(row);
    if (k.Prereq >= 0) {
      ExactKey& prereq = exact[static_cast<std::size_t>(k.Prereq)];
      (isMain ? prereq.MainPrereqs : prereq.DetailPrereqs).push_back(row);
    }
    if (isMain) lower[static_cast<std::size_t>(k.Lower)].MainRows.push_back(row);
  }
  std::fill(mainVisit.begin(), mainVisit.end(), 0u);
  std::fill(detailVisit.begin(), detailVisit.end(), 0u);
  walk = 0;
  // Every key is queued, since every row position may have changed.
  for (std::size_t key = 0; key < exact.size(); ++key) MarkExact(static_cast<int>(key));
  for (std::size_t key = 0; key < lower.size(); ++key) MarkLower(static_cast<int>(key));
}

bool IdIndex::KeysChanged(const ListModel& view, bool isMain, int index) const {
  const auto& keys = isMain ? mainKeys : detailKeys;
  if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return true;
  const RowKeys& k = keys[static_cast<std::size_t>(index)];
  const ListRow& row = view.Row(index);
  // The lower key follows from the id, so it needs no check of its own.
  if (exactText[static_cast<std::size_t>(k.Id)] != row.Id()) return true;
  if (k.Prereq < 0) return !row.Prereq().empty();
  return exactText[static_cast<std::size_t>(k.Prereq)] != row.Prereq();
}

std::uint32_t IdIndex::NextWalk() {
  // Visit entries equal to the current walk mark rows seen in it; after a wrap all are reset and
  // counting restarts at 1, so 0 never marks a live walk.
  if (++walk == 0) {  // wrapped: forget every old mark
    std::fill(mainVisit.begin(), mainVisit.end(), 0u);
    std::fill(detailVisit.begin(), detailVisit.end(), 0u);
    walk = 1;
  }
  return walk;
}
