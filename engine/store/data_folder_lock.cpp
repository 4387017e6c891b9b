/*
 * Tries once, on construction, to lock a file in the data folder and keeps its descriptor open for
 * as long as the lock is owned.
 */
#include "engine/store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/log/log.h"

namespace engine {

DataFolderLock::DataFolderLock(const std::string& folder) {
  const std::string file = (std::filesystem::path(folder) / "torbakk.lock").string();
  // Close-on-exec keeps a program started from this process from inheriting the descriptor and
  // holding the lock after the game has ended.
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder or file
  if (fd_ < 0) {
    // Nothing can be created here, so nothing will be written here either.
    problem_ = fmt::format("cannot create the lock file {}: {}", file, std::strerror(errno));
    return;
  }
  // Non-blocking, so a lock held elsewhere is reported at once instead of stalling the start.
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Owned;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::HeldElsewhere;
    problem_ = fmt::format("another instance of the game is using the data folder {}", folder);
  } else {
    problem_ = fmt::format("cannot lock {}: {}", file, std::strerror(errno));
  }
  close(fd_);
  fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace engine
