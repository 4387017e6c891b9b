/*
 * Launch spawns a program without waiting for it and records its pid; ReapFinished later collects
 * the exited ones, so they do not pile up as zombies. The pid list is shared by the whole process
 * and guarded by gMutex.
 */
#include "engine/platform/process_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace engine {

namespace {
std::mutex gMutex;
std::vector<pid_t> gChildren;
}  // namespace

bool ProcessLauncher::Launch(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty()) {
    if (error) *error = "empty argument vector";
    return false;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno.
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = argv[0] + ": " + std::strerror(rc);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gChildren.push_back(pid);
  }
  // Called after the block above has released gMutex, which is not recursive.
  ReapFinished();
  return true;
}

void ProcessLauncher::ReapFinished() {
  std::lock_guard<std::mutex> lock(gMutex);
  std::erase_if(gChildren, [](pid_t p) {
    int status = 0;
    const pid_t r = waitpid(p, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so its pid is dropped too.
    return r == p || (r < 0 && errno == ECHILD);
  });
}

}  // namespace engine
