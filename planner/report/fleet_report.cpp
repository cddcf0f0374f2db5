/*
 * Folds result files into a fleet report one at a time, then orders and indexes everything in
 * Finish. AddFile reads a run and keys it by the lowered computer name (plus the run's end with
 * allRuns), keeping only the newest run per key; it drops copies by content hash and lists a
 * different run with the same end as unread. Each kept run becomes a Machine whose cells point
 * into row and text tables shared by all machines, interned through hash maps. "notOffered"
 * records wait inside their Machine until Finish, when every row is known. Finish drops rows that
 * only replaced runs named, sorts the rows, renumbers the cells to match, and empties the builder
 * for reuse.
 */
#include "planner/report/fleet_report.h"

#include <algorithm>
#include <unordered_map>

#include "sysinfo/ascii_case.h"

namespace {

// Which of two records of one row in one run counts: a failure, then a success, then the rest.
int Rank(RowState state) {
  switch (state) {
    case RowState::Failed: return 0;
    case RowState::Succeeded: return 1;
    case RowState::NotRun: return 2;
    case RowState::NotOffered: return 3;
  }
  // Reached only for a value outside the enumerators, which then ranks with the last.
  return 3;
}

// A "notOffered" record, kept until every run is read: only then are the rows it counts for known.
struct LeftOut {
  std::u16string Id, Group, Name, File;
  bool HasGroup = false;
  int Command = 0;
  std::uint32_t Text = 0;
};

struct Machine {
  ReportMachine Shown;
  std::vector<LeftOut> NotOffered;
  std::uint64_t Contents = 0;  // a hash of the file's bytes
};

// FNV-1a, 64 bits: tells a copy of a file from a different file.
std::uint64_t HashOf(std::string_view bytes) {
  // The 64-bit FNV offset basis; each byte is xored in, then multiplied by the 64-bit FNV prime.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

// A NUL separates the parts, and 'g' or '-' marks whether a group is present, so an empty group
// header and no group give different keys. For id "x" and name "y", no group gives "x\0-\0y" and
// an empty group gives "x\0g\0y".
std::u16string RowKey(const std::u16string& id, bool hasGroup, const std::u16string& group, const std::u16string& name) {
  std::u16string key = id;
  key += u'\0';
  key += hasGroup ? u'g' : u'-';
  key += group;
  key += u'\0';
  key += name;
  return key;
}

// Compares without regard to ASCII case, then by code unit, so "PC-1" and "pc-1" stay apart
// only where nothing else orders them.
int CompareText(const std::u16string& a, const std::u16string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A proper prefix comes first in any case: "pc" sorts before "PC-1".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Only texts that differ in ASCII case alone get here: "PC-1" sorts before "pc-1" because 'P' is
  // a lower code unit than 'p'.
  return a.compare(b);
}

bool RowBefore(const ReportRow& a, const ReportRow& b) {
  // Rows with a group header sort before rows without one.
  if (a.HasGroup != b.HasGroup) return a.HasGroup;
  if (const int c = CompareText(a.Group, b.Group)) return c < 0;
  if (const int c = CompareText(a.Id, b.Id)) return c < 0;
  return CompareText(a.Name, b.Name) < 0;
}

}  // namespace

const ReportCell* ReportMachine::CellOf(std::uint32_t row) const {
  // The binary search needs Cells sorted by Row, which Finish leaves them.
  const auto at = std::lower_bound(Cells.begin(), Cells.end(), row,
                                   [](const ReportCell& cell, std::uint32_t r) { return cell.Row < r; });
  return at != Cells.end() && at->Row == row ? &*at : nullptr;
}

struct ReportBuilder::State {
  bool AllRuns = false;
  std::vector<ReportRow> Rows;
  std::unordered_map<std::u16string, std::uint32_t> RowIndex;
  std::vector<std::u16string> Texts;
  std::unordered_map<std::u16string, std::uint32_t> TextIndex;
  std::vector<Machine> Machines;
  // The lowered computer name (with allRuns, also the run's end) -> the machine's index.
  std::unordered_map<std::u16string, std::uint32_t> MachineIndex;
  std::vector<UnreadFile> Unread;

  std::uint32_t Text(const std::u16string& text) {
    // emplace inserts only an unseen text, with the next free index. The texts "ok", "fail", "ok"
    // get 0, 1, 0.
    const auto [at, added] = TextIndex.emplace(text, static_cast<std::uint32_t>(Texts.size()));
    if (added) Texts.push_back(text);
    return at->second;
  }

  std::uint32_t Row(const std::u16string& id, bool hasGroup, const std::u16string& group, const std::u16string& name) {
    // The key holds the group even when hasGroup is false, although the stored row keeps an empty
    // group then.
    const auto [at, added] = RowIndex.emplace(RowKey(id, hasGroup, group, name), static_cast<std::uint32_t>(Rows.size()));
    if (added) Rows.push_back({id, hasGroup ? group : std::u16string(), hasGroup, name});
    return at->second;
  }

  // Keeps one cell per row by a linear scan. A new cell replaces the kept one only when it ranks
  // lower: a Succeeded cell gives way to a Failed one but stays when a NotRun one arrives.
  static void Count(ReportMachine& machine, const ReportCell& cell) {
    for (ReportCell& kept : machine.Cells) {
      if (kept.Row != cell.Row) continue;
      if (Rank(cell.State) < Rank(kept.State)) kept = cell;
      return;
    }
    machine.Cells.push_back(cell);
  }

  Machine MachineOf(ResultRun& run, const std::u16string& file, std::uint64_t contents) {
    Machine machine;
    machine.Contents = contents;
    ReportMachine& shown = machine.Shown;
    shown.Computer = std::move(run.Computer);
    shown.File = file;
    shown.WindowsVersion = std::move(run.WindowsVersion);
    shown.Architecture = std::move(run.Architecture);
    shown.Language = run.Language;
    shown.Started = std::move(run.Started);
    shown.Ended = std::move(run.Ended);
    shown.Outcome = std::move(run.Outcome);
    shown.ExitCode = run.ExitCode;
    shown.RestartStarted = run.RestartStarted;
    shown.PendingRestart = std::move(run.PendingRestart);
    shown.RestartNeeded = !run.RestartStarted && run.ExitCode == 3010;
    for (ResultRow& row : run.Rows) {
      switch (row.State) {
        case RowState::Succeeded: ++shown.Ran; break;
        case RowState::Failed: ++shown.Ran, ++shown.Failed; break;
        case RowState::NotRun: ++shown.NotRun; break;
        case RowState::NotOffered: ++shown.NotOffered; break;
      }
      if (row.RestartNeeded && !run.RestartStarted) shown.RestartNeeded = true;
      // Its matching rows depend on rows that later files may add, so only its text is interned
      // now, giving a stable index.
      if (row.State == RowState::NotOffered) {
        machine.NotOffered.push_back({std::move(row.Id), std::move(row.Group), std::move(row.Name),
                                      std::move(row.File), row.HasGroup, row.Command, Text(row.Text)});
        continue;
      }
      // The row is interned even if this machine is replaced later; Finish leaves out rows that no
      // kept cell uses.
      Count(shown, {Row(row.Id, row.HasGroup, row.Group, row.Name), row.State, row.ExitCode, Text(row.Text)});
    }
    return machine;
  }

  // The rows a left-out record counts for, made when no run lists one.
  std::vector<std::uint32_t> RowsOf(const LeftOut& left,
                                    const std::unordered_map<std::u16string, std::vector<std::uint32_t>>& byId,
                                    const std::unordered_map<std::u16string, std::vector<std::uint32_t>>& byIdAndName,
                                    const std::unordered_map<std::u16string, std::vector<std::uint32_t>>& byName) {
    const auto found = [](const auto& index, const std::u16string& key) -> const std::vector<std::uint32_t>* {
      const auto at = index.find(key);
      return at == index.end() ? nullptr : &at->second;
    };
    const std::vector<std::uint32_t>* rows = nullptr;
    if (!left.Id.empty()) {
      // Command 0 is the whole package and matches every row of the id. A command matches by id
      // and name, joined with NUL exactly as Finish builds byIdAndName.
      rows = left.Command == 0 ? found(byId, left.Id) : found(byIdAndName, left.Id + u'\0' + left.Name);
      if (rows) return *rows;
      // Row returns the existing index when an earlier record already made this key, so machines
      // that leave out the same unlisted package share one row.
      return {Row(left.Id, left.HasGroup, left.Group, left.Name)};
    }
    if (!left.Name.empty()) {
      if ((rows = found(byName, left.Name))) return *rows;
      return {Row({}, false, {}, left.Name)};
    }
    // With neither id nor name, the file names the row.
    return {Row({}, false, {}, left.File)};
  }
};

ReportBuilder::ReportBuilder(bool allRuns) : state_(std::make_unique<State>()) { state_->AllRuns = allRuns; }

ReportBuilder::~ReportBuilder() = default;

void ReportBuilder::AddUnreadable(const std::u16string& file, const std::u16string& reason) {
  state_->Unread.push_back({file, reason});
}

void ReportBuilder::AddFile(const std::u16string& file, std::string_view bytes) {
  const std::size_t slash = file.find_last_of(u"\\/");
  std::u16string stem = slash == std::u16string::npos ? file : file.substr(slash + 1);
  // The stem drops the folder and the last extension: "\\srv\share\PC-1.json" gives "PC-1". The
  // check dot > 0 keeps a name such as ".json" whole.
  if (const std::size_t dot = stem.rfind(u'.'); dot != std::u16string::npos && dot > 0) stem.resize(dot);
  ReadResult read = ReadResultRun(bytes, stem);
  if (!read.Run) return AddUnreadable(file, read.Problem);

  State& s = *state_;
  std::u16string key = AsciiLowered(read.Run->Computer);
  // With allRuns, each distinct end is its own key, so a computer's runs never replace each other;
  // below, only equal ends meet.
  if (s.AllRuns) key += u'\0' + read.Run->Ended;
  const std::uint64_t contents = HashOf(bytes);
  const auto at = s.MachineIndex.find(key);
  if (at == s.MachineIndex.end()) {
    s.MachineIndex.emplace(std::move(key), static_cast<std::uint32_t>(s.Machines.size()));
    s.Machines.push_back(s.MachineOf(*read.Run, file, contents));
    return;
  }
  Machine& kept = s.Machines[at->second];
  // Newer means an ordinal greater string in Ended.
  const int order = read.Run->Ended.compare(kept.Shown.Ended);
  if (order < 0) return;  // an older run of a machine whose newer one is kept
  if (order == 0) {
    // Equal hashes are taken as identical contents.
    if (contents == kept.Contents) return;  // a copy
    return AddUnreadable(file, u"another file (" + kept.Shown.File + u") holds a different run of " +
                                   kept.Shown.Computer + u" that ended at the same time, " + kept.Shown.Ended);
  }
  // The replacement keeps the machine's index. Rows only the old run named stay in Rows but lose
  // their cells.
  kept = s.MachineOf(*read.Run, file, contents);
}

Report ReportBuilder::Finish(std::vector<std::u16string> folders, std::uint32_t filesFound) {
  State& s = *state_;
  // MachineIndex goes stale after this sort, which is harmless because the state is reset before
  // Finish returns.
  std::sort(s.Machines.begin(), s.Machines.end(), [](const Machine& a, const Machine& b) {
    if (const int c = CompareText(a.Shown.Computer, b.Shown.Computer)) return c < 0;
    return a.Shown.Ended < b.Shown.Ended;
  });

  // Left-out records count for the rows the runs list, which are all known now.
  std::unordered_map<std::u16string, std::vector<std::uint32_t>> byId, byIdAndName, byName;
  // The indexes cover only rows the runs listed; rows RowsOf makes below are found again through
  // RowIndex instead.
  for (std::uint32_t r = 0; r < s.Rows.size(); ++r) {
    const ReportRow& row = s.Rows[r];
    byId[row.Id].push_back(r);
    byIdAndName[row.Id + u'\0' + row.Name].push_back(r);
    byName[row.Name].push_back(r);
  }
  for (Machine& machine : s.Machines) {
    for (const LeftOut& left : machine.NotOffered) {
      for (const std::uint32_t row : s.RowsOf(left, byId, byIdAndName, byName))
        State::Count(machine.Shown, {row, RowState::NotOffered, std::nullopt, left.Text});
    }
    // Emptied so that a later pass cannot count these records twice.
    machine.NotOffered.clear();
  }

  // Rows in their order, without those only replaced runs named.
  std::vector<bool> used(s.Rows.size(), false);
  for (const Machine& machine : s.Machines)
    for (const ReportCell& cell : machine.Shown.Cells) used[cell.Row] = true;
  std::vector<std::uint32_t> order;
  for (std::uint32_t r = 0; r < s.Rows.size(); ++r)
    if (used[r]) order.push_back(r);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return RowBefore(s.Rows[a], s.Rows[b]); });
  // Unused rows keep 0 here, but no cell refers to them.
  std::vector<std::uint32_t> newIndex(s.Rows.size(), 0);
  Report report;
  for (const std::uint32_t r : order) {
    newIndex[r] = static_cast<std::uint32_t>(report.Rows.size());
    // Moving out of s.Rows is fine because the state is replaced below.
    report.Rows.push_back(std::move(s.Rows[r]));
  }
  for (Machine& machine : s.Machines) {
    for (ReportCell& cell : machine.Shown.Cells) cell.Row = newIndex[cell.Row];
    // Renumbering changed the cells' order, so they are sorted again to meet CellOf's binary
    // search.
    std::sort(machine.Shown.Cells.begin(), machine.Shown.Cells.end(),
              [](const ReportCell& a, const ReportCell& b) { return a.Row < b.Row; });
    report.Machines.push_back(std::move(machine.Shown));
  }

  report.Folders = std::move(folders);
  report.FilesFound = filesFound;
  report.Texts = std::move(s.Texts);
  report.Unread = std::move(s.Unread);
  // Sorted by code unit, not without regard to case as machines are.
  std::sort(report.Unread.begin(), report.Unread.end(),
            [](const UnreadFile& a, const UnreadFile& b) { return a.File < b.File; });
  const bool allRuns = s.AllRuns;
  // A fresh state keeps only the allRuns choice, so the builder can take a new set of files.
  state_ = std::make_unique<State>();
  state_->AllRuns = allRuns;
  return report;
}
