/*
 * Checks RowIndices, a list of row numbers with inline room for a few entries that grows into a
 * heap block. It covers order, size, moves and clear at each length in kLengths, so each behaviour
 * is tried both in the inline room and on the heap.
 */
#include "installer/window/model/row_indices.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Copies the entries into a vector for comparison and printing.
std::vector<int> Contents(const RowIndices& list) { return {list.begin(), list.end()}; }

// Entries 0, 10, 20, … let a misplaced entry be told apart from its position.
RowIndices Filled(int count) {
  RowIndices list;
  for (int i = 0; i < count; ++i) list.push_back(10 * i);
  return list;
}

std::vector<int> Expected(int count) {
  std::vector<int> rows;
  for (int i = 0; i < count; ++i) rows.push_back(10 * i);
  return rows;
}

// Lengths on both sides of the inline room, and ones that grow the heap block more than once.
const int kLengths[] = {0, 1, 2, 3, 4, 5, 17};

TEST(RowIndicesTest, KeepsEveryEntryInOrder) {
  for (int count : kLengths) {
    const RowIndices list = Filled(count);
    EXPECT_EQ(Contents(list), Expected(count)) << "length " << count;
    EXPECT_EQ(list.size(), static_cast<std::size_t>(count)) << "length " << count;
    EXPECT_EQ(list.empty(), count == 0) << "length " << count;
    if (count > 0) {
      EXPECT_EQ(list.back(), 10 * (count - 1)) << "length " << count;
    }
  }
}

TEST(RowIndicesTest, MovingHandsOverTheEntriesAndEmptiesTheSource) {
  for (int count : kLengths) {
    RowIndices source = Filled(count);
    // Move construction must take every entry and leave the source empty, whether the entries were
    // inline or on the heap.
    RowIndices constructed(std::move(source));
    EXPECT_EQ(Contents(constructed), Expected(count)) << "length " << count;
    EXPECT_TRUE(source.empty()) << "length " << count;
    source.push_back(7);  // a moved-from list is usable again
    EXPECT_EQ(Contents(source), std::vector<int>{7}) << "length " << count;

    RowIndices assigned = Filled(5);  // on the heap before the assignment: its block is freed
    // Move assignment onto a list that already holds entries must replace them, not append.
    assigned = std::move(constructed);
    EXPECT_EQ(Contents(assigned), Expected(count)) << "length " << count;
    EXPECT_TRUE(constructed.empty()) << "length " << count;
  }
}

TEST(RowIndicesTest, ClearedListsTakeNewEntries) {
  for (int count : kLengths) {
    RowIndices list = Filled(count);
    // After clear, the list refills from the start whichever storage it used before.
    list.clear();
    EXPECT_TRUE(list.empty()) << "length " << count;
    for (int i = 0; i < 3; ++i) list.push_back(i + 1);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3})) << "length " << count;
  }
}

}  // namespace
