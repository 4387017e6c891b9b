#pragma once
// A virtual X server for window tests. The server picks a free display number itself
// (-displayfd), so tests running in parallel, here or in other checkouts, never race for one as
// `xvfb-run -a` does: two runs that guess the same number end with a client on the other's server
// ("Authorization required") or with xvfb-run failing its own clean-up.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

extern char** environ;

namespace testsupport {

inline bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / tool)) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

class VirtualDisplay {
 public:
  static bool Available() { return OnPath("Xvfb"); }

  // Starts the server and waits until it accepts clients; display() is empty when it failed.
  explicit VirtualDisplay(const std::string& screen = "1280x720x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The server's own chatter stays out of the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    // The number arrives, followed by a newline, once the server is ready; end of file means it
    // gave up.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty() && c == '\n') display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

  // Runs a command as a client of this server; -1 when the server did not start.
  int Run(const std::vector<std::string>& args, std::vector<std::string> extraEnv = {}) const {
    if (display_.empty()) return -1;
    extraEnv.push_back("DISPLAY=" + display_);
    return RunCommand(args, extraEnv);
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testsupport
