#pragma once
// Multicast callback. Raising iterates a snapshot: a handler added during a raise is not called in
// it, and a handler removed during a raise is not called after its removal.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = int;

  Token Add(Handler h) {
    Token t = ++nextToken_;
    entries_.push_back(std::make_shared<Entry>(Entry{t, std::move(h), true}));
    return t;
  }
  void Remove(Token t) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->token == t) {
        (*it)->live = false;
        entries_.erase(it);
        return;
      }
    }
  }
  void Invoke(Args... args) {
    if (entries_.empty()) return;
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (e->live) e->handler(args...);
    }
  }
  void Clear() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    Token token;
    Handler handler;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  Token nextToken_ = 0;
};

}  // namespace engine
