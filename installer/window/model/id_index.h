// IdIndex: the rows of the two selection lists by package id, kept current from the lists'
// notifications, so that a check change costs time in proportion to the rows it affects rather
// than to the whole lists. The check rules (selection_rules.h) read it and set the marks; the
// index itself changes no mark.
//
// Ids and prereqs share one key space (a prereq names an id, exact comparison); the mirroring
// from the detail view to the main view compares ids without regard to case and has its own keys.
// Per key the row lists are in index order, which the rules rely on ("the later main row wins").
//
// Candidates: the mirroring steps only revisit keys that a change touched since the last
// mirroring in that direction. Every change of a row marks its keys; a key that was not marked is
// still in the state the last mirroring left it in, so skipping it gives the same outcome as
// walking every row.
//
// The index subscribes to both lists when it is made, and must be made before any other observer
// subscribes, so that it is current whenever another observer runs. It must not outlive the lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "installer/window/model/list_model.h"
#include "installer/window/model/row_indices.h"

class IdIndex {
public:
  struct ExactKey {
    RowIndices MainIds, DetailIds;          // rows whose "id" is this key
    RowIndices MainPrereqs, DetailPrereqs;  // rows whose "prereq" is this key
    int DetailChecked = 0;                  // checked rows among DetailIds
    bool Candidate = false;                 // awaiting the main -> detail mirroring
  };
  struct LowerKey {
    RowIndices MainRows;  // main rows whose lowered "id" is this key
    int DetailCount = 0, DetailChecked = 0;
    bool Candidate = false;  // awaiting the detail -> main mirroring
  };
  struct RowKeys {
    int Id = -1, Lower = -1, Prereq = -1;  // Prereq -1: empty, names nothing
    bool Captioned = false;                // the row's caption is not empty (it never changes)
  };

  // Indexes the rows main and detail hold now and follows their changes from then on.
  IdIndex(ListModel& main, ListModel& detail);
  ~IdIndex();
  IdIndex(const IdIndex&) = delete;
  IdIndex& operator=(const IdIndex&) = delete;

  // Makes room for the given numbers of rows; changes nothing else.
  void Reserve(std::size_t mainRows, std::size_t detailRows);

  // True when the row at index of the main (isMain) or detail view has a caption; false for an
  // index outside the view.
  bool Captioned(bool isMain, int index) const;

  // Marks a key as awaiting the main -> detail (MarkExact) or detail -> main (MarkLower)
  // mirroring; -1 and keys already marked are left alone.
  void MarkExact(int key);
  void MarkLower(int key);
  // Hands over the keys awaiting the main -> detail (TakeMainCandidates) or detail -> main
  // (TakeDetailCandidates) mirroring and unmarks them; they are marked again by the next change.
  std::vector<int> TakeMainCandidates();
  std::vector<int> TakeDetailCandidates();
  // Unmarks every key awaiting that mirroring: what the mirroring changed itself is in step.
  void ClearMainCandidates();
  void ClearDetailCandidates();

  // A new mark for one walk over the rows: no row carries it yet.
  std::uint32_t NextWalk();

  std::vector<ExactKey> exact;
  std::vector<LowerKey> lower;
  std::vector<RowKeys> mainKeys, detailKeys;
  long long pairs = 0;  // matching (main, detail) pairs by exact id
  // Per row, the walk that last reached it (see NextWalk).
  std::vector<std::uint32_t> mainVisit, detailVisit;

private:
  int Exact(const std::u16string& text);
  int Lower(const std::u16string& text);
  // Registers the row at index (the last one of its view).
  void Append(const ListModel& view, bool isMain, int index);
  void Rebuild();
  // Carries the per-row keys of one view along a sort (order: old index of each row) and refills
  // that view's row lists in the new index order. Counters do not change with the order; which
  // main row of an id comes last may, so every key is looked at again by the next mirroring.
  void Reorder(const ListModel& view, bool isMain);
  // True when the row's id or prereq no longer is what the index holds for it.
  bool KeysChanged(const ListModel& view, bool isMain, int index) const;
  void Follow(const ListModel& view, bool isMain, const ListEvent& event);

  ListModel& main_;
  ListModel& detail_;
  int mainToken_ = 0, detailToken_ = 0;
  std::unordered_map<std::u16string, int> exactLookup, lowerLookup;
  std::vector<std::u16string> exactText;  // the text of each exact key
  std::vector<int> mainCandidates, detailCandidates;
  std::uint32_t walk = 0;
};
