// An append-only list whose older items, once written, are shared by it and
// by every snapshot taken of it: a snapshot costs the last piece of the list,
// not the list, so that one can be taken under a lock and read outside it
// while the list grows on.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace bench::server {

template <class T>
class SharedLog {
 public:
  // The list in pieces, in order.
  using Pieces = std::vector<std::shared_ptr<const std::vector<T>>>;

  void push_back(T item) {
    open_.push_back(std::move(item));
    ++size_;
    // Everything but the last item, which may still change, once there is a piece of it.
    if (open_.size() > piece_size) {
      sealed_.push_back(std::make_shared<const std::vector<T>>(std::make_move_iterator(open_.begin()),
                                                               std::make_move_iterator(open_.end() - 1)));
      open_.erase(open_.begin(), open_.end() - 1);
    }
  }
  // The last item, the only one that may still change; null when the list is empty.
  T* last() { return open_.empty() ? nullptr : &open_.back(); }
  size_t size() const { return size_; }
  void clear() {
    sealed_.clear();
    open_.clear();
    size_ = 0;
  }
  Pieces snapshot() const {
    Pieces pieces = sealed_;
    if (!open_.empty()) pieces.push_back(std::make_shared<const std::vector<T>>(open_));
    return pieces;
  }

 private:
  static constexpr size_t piece_size = 1024;

  Pieces sealed_;
  std::vector<T> open_;  // at most piece_size items
  size_t size_ = 0;
};

}  // namespace bench::server
