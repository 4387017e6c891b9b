#pragma once
// One process owns a data folder at a time: two games writing one store would each bank coins
// over the other's. The lock is an advisory lock on "<folder>/torbakk.lock", released when the
// process ends however it ends.
#include <string>

namespace engine {

class DataFolderLock {
 public:
  enum class State { Owned, HeldElsewhere, Unlockable };

  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State state() const { return state_; }
  // Why the lock is not owned, empty when it is.
  const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  State state_ = State::Unlockable;
  std::string problem_;
};

}  // namespace engine
