// Callbacks registered under a token, for the model's change notifications.
#pragma once

#include <functional>
#include <utility>
#include <vector>

template <typename... Args>
class Listeners {
public:
  using Callback = std::function<void(Args...)>;

  // Returns a token for Remove.
  int Add(Callback callback) {
    const int token = nextToken_++;
    entries_.push_back({token, std::move(callback)});
    return token;
  }
  void Remove(int token) {
    std::erase_if(entries_, [token](const Entry& entry) { return entry.Token == token; });
  }
  // Calls every callback in the order they were added. By position and with a copy of each
  // callback: a callback may add or remove listeners while being called.
  void Notify(Args... args) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Callback callback = entries_[i].Call;
      callback(args...);
    }
  }

private:
  struct Entry {
    int Token;
    Callback Call;
  };
  std::vector<Entry> entries_;
  int nextToken_ = 1;
};
