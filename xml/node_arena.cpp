#include "xml/node_arena.h"

#include <algorithm>
#include <new>

namespace xmllite {

std::unique_ptr<NodeArena> NodeArena::Make(std::size_t firstRoom) {
  constexpr std::size_t head = (sizeof(NodeArena) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  const std::size_t room = (std::clamp(firstRoom, kFirstBlockSize, kBlockSize) + alignof(std::max_align_t) - 1) &
                           ~(alignof(std::max_align_t) - 1);
  char* const block = static_cast<char*>(::operator new(head + room));
  return std::unique_ptr<NodeArena>(new (block) NodeArena(block + head, room));
}

void* NodeArena::TakeSlow(std::size_t size, std::size_t alignment, bool text) {
  if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
  if (size > nextBlockSize_ / 4) {
    // A block of its own, placed behind the newest one (the list only serves to free them all).
    if (size > static_cast<std::size_t>(-1) - sizeof(Block)) throw std::bad_alloc();
    Block* const own = static_cast<Block*>(::operator new(sizeof(Block) + size));
    if (blocks_) {
      own->next = blocks_->next;
      blocks_->next = own;
    } else {
      own->next = nullptr;
      blocks_ = own;
    }
    return own + 1;
  }
  const std::size_t bytes = nextBlockSize_;
  Block* const block = static_cast<Block*>(::operator new(sizeof(Block) + bytes));
  block->next = blocks_;
  blocks_ = block;
  low_ = reinterpret_cast<char*>(block + 1);
  high_ = low_ + bytes;
  if (nextBlockSize_ < kBlockSize) nextBlockSize_ *= 2;
  // A new block is aligned for anything at both ends (size is a multiple of alignment).
  if (text) {
    high_ -= size;
    return high_;
  }
  void* const piece = low_;
  low_ += size;
  return piece;
}

void NodeArena::Release() noexcept {
  while (blocks_) {
    Block* const next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
  low_ = firstRoom_;
  high_ = firstRoomEnd_;
  nextBlockSize_ = kFirstBlockSize;
  unitsRead_ = 0;
}

}  // namespace xmllite
