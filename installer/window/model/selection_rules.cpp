#include "installer/window/model/selection_rules.h"

#include <exception>
#include <functional>
#include <utility>

#include "installer/texts/message_table.h"
#include "installer/window/model/id_index.h"

namespace {

// Closes the guard for the lifetime of a handler and reopens it on every way out.
class GuardClosed {
public:
  explicit GuardClosed(bool& guard) : guard_(guard) { guard_ = false; }
  ~GuardClosed() { guard_ = true; }
  GuardClosed(const GuardClosed&) = delete;
  GuardClosed& operator=(const GuardClosed&) = delete;

private:
  bool& guard_;
};

// Runs its action when the scope is left by an exception.
class KeepMarkedOnFailure {
public:
  explicit KeepMarkedOnFailure(std::function<void()> action) : action_(std::move(action)), exceptions_(std::uncaught_exceptions()) {}
  ~KeepMarkedOnFailure() {
    if (std::uncaught_exceptions() > exceptions_) action_();
  }
  KeepMarkedOnFailure(const KeepMarkedOnFailure&) = delete;
  KeepMarkedOnFailure& operator=(const KeepMarkedOnFailure&) = delete;

private:
  std::function<void()> action_;
  int exceptions_;
};

bool InRange(const ListModel& view, int index) { return index >= 0 && index < view.Count(); }

}  // namespace

SelectionLists::SelectionLists()
    : index_(std::make_unique<IdIndex>(InstallList, InstallListDetail)),
      chkAllCaption_(TMessageTable::InitialCaption(CaptionedControl::ChkAll)),
      installCaption_(TMessageTable::InitialCaption(CaptionedControl::BtnInstall)),
      pauseCaption_(TMessageTable::InitialCaption(CaptionedControl::BtnPause)) {
  // The index subscribed first: it is current before the rules or any other observer run.
  InstallList.Subscribe([this](ListModel&, const ListEvent& event) {
    if (event.Kind == ListChange::CheckChanged) InstallListItemChecked(event.Index);
  });
  InstallListDetail.Subscribe([this](ListModel&, const ListEvent& event) {
    if (event.Kind == ListChange::CheckChanged) InstallListDetailItemChecked(event.Index);
  });
}

SelectionLists::~SelectionLists() = default;

// ---- Used by the package loader ----

void SelectionLists::Reserve(int packages) {
  if (packages <= 0) return;
  const auto rows = static_cast<std::size_t>(packages);
  InstallList.Reserve(rows);
  InstallListDetail.Reserve(rows);
  index_->Reserve(rows, rows);
}

int SelectionLists::AddCommandRow(const CommandRow& c) {
  const int group = GetGroupID(c.Group);
  const std::u16string caption = c.Priority + u";" + c.Group + u";" + c.Id;
  const std::u16string& name = c.CommandName.empty() ? c.PackageName : c.CommandName;
  const int detail = InstallListDetail.AddRow(caption, group, {name, c.Id, c.Path, c.Param, c.Desc, c.Prereq, c.Debug},
                                             c.Integrity, c.TimeoutSeconds);
  InstallListDetail.SetChecked(detail, c.Checked);
  if (GetListItemIDX(&InstallList, c.PackageName) == -1) {
    const bool state = InstallListDetail.Checked(detail);
    const int main =
        InstallList.AddRow(caption, group, {c.PackageName, c.Id, c.Path, c.Param, c.Desc, c.Prereq, c.Debug});
    InstallList.SetChecked(main, state);
  }
  return detail;
}

int SelectionLists::GetGroupID(const std::u16string& name) {
  if (name.empty()) return -1;
  const int found = InstallListDetail.FindGroup(name);
  if (found >= 0) return found;
  const int number = InstallListDetail.AddGroup(name);
  InstallList.AddGroup(name);
  return number;
}

int SelectionLists::GetListItemIDX(const ListModel* view, const std::u16string& text) {
  return view == nullptr ? -1 : view->FindByName(text);
}

// ---- Prerequisites ----
// Checking a row checks the rows it needs, and theirs; unchecking a row unchecks the rows that
// need it, and theirs.

namespace {

// Gives every row reachable from the rows on the stack the state state: when checking, along
// "prereq" -> "id" links (what they need); when unchecking, along "id" -> "prereq" links (what
// needs them). Iterative, so long chains cannot exhaust the stack; a row is handled at most
// once per walk, so cycles end.
void Spread(IdIndex& ix, ListModel& view, bool isMain, bool state, std::uint32_t mark, std::vector<int>& stack) {
  const auto& keys = isMain ? ix.mainKeys : ix.detailKeys;
  auto& visit = isMain ? ix.mainVisit : ix.detailVisit;
  std::vector<int> found;
  while (!stack.empty()) {
    const int from = stack.back();
    stack.pop_back();
    if (from < 0 || static_cast<std::size_t>(from) >= keys.size()) continue;
    const IdIndex::RowKeys k = keys[static_cast<std::size_t>(from)];
    const int key = state ? k.Prereq : k.Id;
    if (key < 0) continue;
    const IdIndex::ExactKey& entry = ix.exact[static_cast<std::size_t>(key)];
    const RowIndices& targets =
        state ? (isMain ? entry.MainIds : entry.DetailIds) : (isMain ? entry.MainPrereqs : entry.DetailPrereqs);
    found.clear();
    for (int target : targets) {
      if (static_cast<std::size_t>(target) < visit.size() && visit[static_cast<std::size_t>(target)] != mark) {
        visit[static_cast<std::size_t>(target)] = mark;
        found.push_back(target);
      }
    }
    for (int target : found) view.SetChecked(target, state);
    // The first target's followers come next, as in a depth-first walk.
    for (auto it = found.rbegin(); it != found.rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace

void SelectionLists::WalkPrereq(ListModel& view, int changed, bool isMain) {
  IdIndex& ix = *index_;
  const std::uint32_t walk = ix.NextWalk();
  (isMain ? ix.mainVisit : ix.detailVisit)[static_cast<std::size_t>(changed)] = walk;
  std::vector<int> stack{changed};
  Spread(ix, view, isMain, view.Checked(changed), walk, stack);
}

// ---- The check handlers ----
// Each runs the prerequisite walk in its own view, then makes the other view follow, sets the
// install button, disables the pause button and stops the countdown.

void SelectionLists::InstallListItemChecked(int row) {
  if (!CheckEventsEnabled || !InRange(InstallList, row)) return;
  IdIndex& ix = *index_;
  if (!ix.Captioned(true, row)) return;
  {
    GuardClosed guard(CheckEventsEnabled);
    WalkPrereq(InstallList, row, true);
    // Every detail row takes the state of the last main row (in index order) with its id.
    const std::vector<int> keys = ix.TakeMainCandidates();
    // Should an observer fail half-way, the keys stay marked so that a later change redoes them.
    KeepMarkedOnFailure keep([&] { for (int key : keys) ix.MarkExact(key); });
    for (int key : keys) {
      if (static_cast<std::size_t>(key) >= ix.exact.size()) continue;
      const IdIndex::ExactKey& entry = ix.exact[static_cast<std::size_t>(key)];
      if (entry.MainIds.empty()) continue;
      const bool state = InstallList.Checked(entry.MainIds.back());
      const std::size_t mismatched =
          state ? entry.DetailIds.size() - static_cast<std::size_t>(entry.DetailChecked) : static_cast<std::size_t>(entry.DetailChecked);
      if (mismatched == 0) continue;
      const std::vector<int> rows(entry.DetailIds.begin(), entry.DetailIds.end());
      for (int d : rows) InstallListDetail.SetChecked(d, state);
    }
    // What the loop changed is in step now.
    ix.ClearMainCandidates();
    // The counter counts matching pairs, checked or not.
    SetInstallEnabled(ix.pairs > 0);
    if (pauseEnabled_) SetPauseEnabled(false);
    StopCountdown();
  }
}

void SelectionLists::InstallListDetailItemChecked(int row) {
  if (!CheckEventsEnabled) return;
  if (row != -1 && !InRange(InstallListDetail, row)) return;
  IdIndex& ix = *index_;
  if (row != -1 && !ix.Captioned(false, row)) return;
  int counter = 0;
  {
    GuardClosed guard(CheckEventsEnabled);
    if (row >= 0) WalkPrereq(InstallListDetail, row, false);
    counter = InstallListDetail.CheckedCount();
    // Main rows follow the detail rows of their id (without regard to case): checked when any is
    // checked, unchecked when all are unchecked, unchanged when there are none.
    const std::vector<int> keys = ix.TakeDetailCandidates();
    KeepMarkedOnFailure keep([&] { for (int key : keys) ix.MarkLower(key); });
    for (int key : keys) {
      if (static_cast<std::size_t>(key) >= ix.lower.size()) continue;
      const IdIndex::LowerKey& entry = ix.lower[static_cast<std::size_t>(key)];
      if (entry.DetailCount == 0) continue;
      const bool state = entry.DetailChecked > 0;
      const std::vector<int> rows(entry.MainRows.begin(), entry.MainRows.end());
      for (int m : rows) InstallList.SetChecked(m, state);
    }
    ix.ClearDetailCandidates();
  }
  SetInstallEnabled(counter > 0);
  if (pauseEnabled_) SetPauseEnabled(false);
  StopCountdown();
}

// ---- The check box "all", and a click on a row ----

void SelectionLists::chk_allClick(bool checked) {
  for (int i = 0; i < InstallList.Count(); ++i) InstallList.SetChecked(i, checked);
}

std::optional<std::u16string> SelectionLists::InstallListClick(const ListModel& view, int selected) {
  if (!InRange(view, selected)) return std::nullopt;
  return view.Row(selected).Desc();
}

// ---- Outputs ----

void SelectionLists::SetPauseEnabled(bool enabled) {
  if (pauseEnabled_ == enabled) return;
  pauseEnabled_ = enabled;
  NotifyControls(ControlChange::PauseEnabled);
}

void SelectionLists::SetInstallEnabled(bool enabled) {
  if (installEnabled_ == enabled) return;
  installEnabled_ = enabled;
  NotifyControls(ControlChange::InstallEnabled);
}

void SelectionLists::StopCountdown() {
  NotifyControls(ControlChange::StopCountdown);
}

void SelectionLists::SetCaptions(const std::u16string& chkAll, const std::u16string& install, const std::u16string& pause) {
  chkAllCaption_ = chkAll;
  installCaption_ = install;
  pauseCaption_ = pause;
  NotifyControls(ControlChange::CaptionsChanged);
}

int SelectionLists::SubscribeControls(ControlListener listener) { return controlListeners_.Add(std::move(listener)); }

void SelectionLists::UnsubscribeControls(int token) { controlListeners_.Remove(token); }

void SelectionLists::NotifyControls(ControlChange change) { controlListeners_.Notify(change); }
