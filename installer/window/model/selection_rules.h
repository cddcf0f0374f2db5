// The two selection lists of the main window and the rules that move their check marks.
//
// SelectionLists owns the main view InstallList (one row per package name) and the detail view
// InstallListDetail (one row per installer command). It subscribes to both views: every check
// change, whoever makes it (the user through the Win32 view, the package loader, the settings'
// preselections, chk_all, the rules themselves), runs the matching handler while the guard
// CheckEventsEnabled is open. The handlers keep prerequisites checked, mirror the marks between
// the views, drive the install and pause buttons and stop the countdown. The window and the
// countdown follow the outputs here (state plus ControlChange notifications); they hold no rules.
//
// A prerequisite link is the "prereq" text of one row naming the "id" of others (exact
// comparison). Checking a row checks what it needs, and so on down the chain; unchecking a row
// unchecks every row that needs it, directly or indirectly. An empty "prereq" names nothing.
// Each walk visits a row at most once, so cycles and self-references end. The walks are Spread
// and WalkPrereq in selection_rules.cpp.
//
// The rules find the rows a change concerns through an IdIndex (id_index.h) that follows both
// views, so a check change costs time in proportion to the rows it affects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/window/model/list_model.h"
#include "installer/window/model/listeners.h"

class IdIndex;

// Outputs of the rules that the window (and the countdown) follow.
enum class ControlChange {
  InstallEnabled,   // InstallEnabled() changed
  PauseEnabled,     // PauseEnabled() changed
  StopCountdown,    // the countdown stops for good; sent on every handled change
  CaptionsChanged,  // ChkAllCaption/InstallCaption/PauseCaption changed
};

// One command of a package, as the loader lists it.
struct CommandRow {
  std::u16string Priority = u"50";
  std::u16string Group;  // the group's header; empty: no group
  std::u16string Id;
  std::u16string PackageName;
  std::u16string CommandName;  // the detail row's name; empty: the package's name
  std::u16string Path;
  std::u16string Param;
  std::u16string Desc;
  std::u16string Prereq;
  std::u16string Debug = u"0";
  bool Checked = true;  // the package's checked="1"
  InstallerIntegrity Integrity;
  std::optional<std::uint32_t> TimeoutSeconds;  // the "timeout" attribute; none: not given or no count
};

class SelectionLists {
public:
  using ControlListener = std::function<void(ControlChange change)>;

  SelectionLists();
  ~SelectionLists();
  SelectionLists(const SelectionLists&) = delete;
  SelectionLists& operator=(const SelectionLists&) = delete;

  ListModel InstallList;        // main view
  ListModel InstallListDetail;  // detail view

  // Open while no handler is at work. The handlers close it while they change marks themselves
  // and reopen it on every path, also when a step fails.
  bool CheckEventsEnabled = true;

  // ---- Used by the package loader ----
  // Makes room for the rows of about packages packages before they are loaded (one row each in
  // either view; more simply grow), so the lists and their look-ups do not move while they fill.
  // Changes nothing visible.
  void Reserve(int packages);
  // -1 for an empty name; otherwise the number of the group with that header (exact, looked up in
  // the detail view), creating it in both views (detail view first) on its first use. The number
  // is the same in both views and is the group's position in each.
  int GetGroupID(const std::u16string& name);
  // Index of the first row of view whose "Name" equals text without regard to case; -1 when
  // none, or when view is null.
  static int GetListItemIDX(const ListModel* view, const std::u16string& text);
  // Adds one command's rows: its detail row (caption "priority;group;id", in the group of that
  // header), then checks it as the package says, which runs the rules; then, unless the main view
  // has a row of the package's name already, the package's main row, which takes the state the
  // detail row has now. Returns the detail row's index.
  int AddCommandRow(const CommandRow& command);

  // ---- The rules ----
  // Handler of the main view's check changes (row -1: none; ignored then, and for a row with an
  // empty caption, and while the guard is closed).
  void InstallListItemChecked(int row);
  // Handler of the detail view's check changes; row -1 synchronises everything (start-up).
  void InstallListDetailItemChecked(int row);
  // The check box "all": every main row takes checked, in index order; each change runs the rules.
  void chk_allClick(bool checked);
  // A click on a row of view with selected the selected row (-1: none). Returns the new text of
  // the log pane (the row's "desc", possibly empty) or nothing when no row is selected.
  static std::optional<std::u16string> InstallListClick(const ListModel& view, int selected);

  // ---- Outputs ----
  bool InstallEnabled() const { return installEnabled_; }
  bool PauseEnabled() const { return pauseEnabled_; }
  // Start-up and the countdown set the pause button's state; a handled check change clears it.
  void SetPauseEnabled(bool enabled);
  // Captions of chk_all, btnInstall and btnPause as the translations set them (until then the
  // initial captions of the message table, TMessageTable::InitialCaption).
  const std::u16string& ChkAllCaption() const { return chkAllCaption_; }
  const std::u16string& InstallCaption() const { return installCaption_; }
  const std::u16string& PauseCaption() const { return pauseCaption_; }
  void SetCaptions(const std::u16string& chkAll, const std::u16string& install, const std::u16string& pause);
  int SubscribeControls(ControlListener listener);
  void UnsubscribeControls(int token);

private:
  void WalkPrereq(ListModel& view, int changed, bool isMain);
  void SetInstallEnabled(bool enabled);
  void StopCountdown();
  void NotifyControls(ControlChange change);

  std::unique_ptr<IdIndex> index_;  // ids and prereqs of both views, for the rules' look-ups
  bool installEnabled_ = false;
  bool pauseEnabled_ = false;
  std::u16string chkAllCaption_;
  std::u16string installCaption_;
  std::u16string pauseCaption_;
  Listeners<ControlChange> controlListeners_;
};
