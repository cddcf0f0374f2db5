/*
 * Keeps the rows of one selection list in a deque that never moves them, with a per-index slot
 * table into that deque and a per-index check array, so that a sort or a sorted insertion moves
 * integers rather than rows. Every change that alters something ends with Notify, which calls the
 * listeners synchronously once the model's state is complete. The lowered-name index is kept
 * current for rows appended at the end; other changes mark it stale, and FindByName rebuilds it on
 * the next look-up. Groups live in a vector with a header-to-first-number map.
 */
#include "installer/window/model/list_model.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "sysinfo/platform.h"

const ListRow& ListModel::Row(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("list row index out of range");
  ListRow& row = At(index);
  // checks_ holds the real state; the copy makes the returned row show it, since a row's own
  // Checked field is never kept current.
  row.Checked = checks_[static_cast<std::size_t>(index)] != 0;
  return row;
}

bool ListModel::Checked(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("list row index out of range");
  return checks_[static_cast<std::size_t>(index)] != 0;
}

int ListModel::AddRow(std::u16string caption, int group, std::array<std::u16string, kSubItemCount> subItems,
                      InstallerIntegrity integrity, std::optional<std::uint32_t> timeoutSeconds) {
  ListRow row;
  row.Caption = std::move(caption);
  row.Group = group;
  row.SubItems = std::move(subItems);
  row.Integrity = std::move(integrity);
  row.TimeoutSeconds = timeoutSeconds;
  std::size_t at = rows_.size();
  // Before the first sort a row is simply appended at index rows_.size().
  if (sorted_) {
    Platform& platform = Platform::Current();
    // After the last row that does not compare greater, so equal captions keep their order.
    const auto it = std::upper_bound(slots_.begin(), slots_.end(), row.Caption, [&](const std::u16string& caption, int slot) {
      return platform.CompareStrings(caption, rows_[static_cast<std::size_t>(slot)].Caption) < 0;
    });
    at = static_cast<std::size_t>(it - slots_.begin());
  }
  const std::u16string lowered = Platform::Current().LowerCase(row.Name());
  row.Checked = false;
  // The slot value is the new row's place in rows_, taken before push_back makes it one larger.
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<int>(rows_.size()));
  rows_.push_back(std::move(row));
  // Inserted at the same index as the slot, so slots_ and checks_ stay aligned.
  checks_.insert(checks_.begin() + static_cast<std::ptrdiff_t>(at), 0);
  // Only an append leaves every indexed position valid; an insertion shifts later rows, so the
  // index is rebuilt on demand instead.
  if (at == rows_.size() - 1 && !nameIndexStale_) {
    nameIndex_.emplace(lowered, static_cast<int>(at));  // keeps an earlier row with that name
  } else {
    nameIndexStale_ = true;
  }
  Notify(ListChange::RowAdded, static_cast<int>(at));
  return static_cast<int>(at);
}

void ListModel::Reserve(std::size_t rows) {
  slots_.reserve(rows);
  checks_.reserve(rows);
  nameIndex_.reserve(rows);
}

void ListModel::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Count()) throw std::out_of_range("list row index out of range");
  char& state = checks_[static_cast<std::size_t>(index)];
  // An unchanged state returns early: no notification and checkedCount_ stays exact.
  if ((state != 0) == checked) return;
  state = checked ? 1 : 0;
  checkedCount_ += checked ? 1 : -1;
  Notify(ListChange::CheckChanged, index);
}

void ListModel::SetSubItem(int index, SubItem item, const std::u16string& text) {
  // Called only for its range check.
  Row(index);
  const int i = static_cast<int>(item);
  if (i < 0 || i >= kSubItemCount) throw std::out_of_range("sub-item out of range");
  std::u16string& slot = At(index).SubItems[static_cast<std::size_t>(i)];
  if (slot == text) return;
  slot = text;
  // Only the Name sub-item feeds the name index.
  if (item == SubItem::Name) nameIndexStale_ = true;
  Notify(ListChange::TextChanged, index);
}

void ListModel::SortByCaption() {
  Platform& platform = Platform::Current();
  // Sorts positions by the captions where they are; the rows themselves do not move.
  std::vector<const std::u16string*> captions;
  captions.reserve(slots_.size());
  for (int slot : slots_) captions.push_back(&rows_[static_cast<std::size_t>(slot)].Caption);
  std::vector<int> order(slots_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // order[i] ends as the old index of the row now at index i. Example: captions "c","a","b" give
  // order {1,2,0}.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return platform.CompareStrings(*captions[static_cast<std::size_t>(a)], *captions[static_cast<std::size_t>(b)]) < 0;
  });
  std::vector<int> sortedSlots;
  std::vector<char> sortedChecks;
  sortedSlots.reserve(slots_.size());
  sortedChecks.reserve(checks_.size());
  for (int i : order) {
    sortedSlots.push_back(slots_[static_cast<std::size_t>(i)]);
    sortedChecks.push_back(checks_[static_cast<std::size_t>(i)]);
  }
  slots_ = std::move(sortedSlots);
  checks_ = std::move(sortedChecks);
  lastOrder_ = std::move(order);
  // From now on AddRow inserts at the sorted place.
  sorted_ = true;
  nameIndexStale_ = true;
  Notify(ListChange::Reordered, -1);
}

const std::u16string& ListModel::GroupHeader(int number) const {
  if (number < 0 || number >= GroupCount()) throw std::out_of_range("list group index out of range");
  return groups_[static_cast<std::size_t>(number)];
}

std::u16string ListModel::HeaderOf(int number) const {
  return number >= 0 && number < GroupCount() ? groups_[static_cast<std::size_t>(number)] : std::u16string();
}

int ListModel::AddGroup(const std::u16string& header) {
  groups_.push_back(header);
  const int number = GroupCount() - 1;
  // emplace leaves an existing entry, so a repeated header keeps mapping to its first group.
  groupIndex_.emplace(header, number);
  Notify(ListChange::GroupAdded, number);
  return number;
}

void ListModel::SetGroupHeader(int number, const std::u16string& header) {
  GroupHeader(number);  // range check
  std::u16string& slot = groups_[static_cast<std::size_t>(number)];
  if (slot == header) return;
  slot = header;
  // Rebuilt in full: the old header may still belong to another group, and each header must map to
  // its lowest number.
  groupIndex_.clear();
  for (int i = 0; i < GroupCount(); ++i) groupIndex_.emplace(groups_[static_cast<std::size_t>(i)], i);
  Notify(ListChange::GroupRenamed, number);
}

int ListModel::FindGroup(const std::u16string& header) const {
  const auto it = groupIndex_.find(header);
  return it == groupIndex_.end() ? -1 : it->second;
}

int ListModel::FindByName(const std::u16string& text) const {
  if (nameIndexStale_) RebuildNameIndex();
  // Both sides are lowered the same way, so the match ignores case.
  const auto it = nameIndex_.find(Platform::Current().LowerCase(text));
  return it == nameIndex_.end() ? -1 : it->second;
}

void ListModel::RebuildNameIndex() const {
  // Cleared first; the loop's emplace keeps the lowest index for duplicate names.
  nameIndexStale_ = false;
  nameIndex_.clear();
  Platform& platform = Platform::Current();
  for (int i = 0; i < Count(); ++i) nameIndex_.emplace(platform.LowerCase(At(i).Name()), i);
}

int ListModel::Subscribe(Listener listener) { return listeners_.Add(std::move(listener)); }

void ListModel::Unsubscribe(int token) { listeners_.Remove(token); }

void ListModel::Notify(ListChange kind, int index) { listeners_.Notify(*this, ListEvent{kind, index}); }
