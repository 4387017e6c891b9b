#pragma once
// Starts helper programs (xdg-open, notify-send) from an argument vector through posix_spawnp:
// never a shell, so nothing in an argument is interpreted.
#include <string>
#include <vector>

namespace engine {

class ProcessLauncher {
 public:
  // False (with the reason) when the program cannot be started, e.g. it is not installed.
  static bool Launch(const std::vector<std::string>& argv, std::string* error);
  // Collects children that have exited, without waiting.
  static void ReapFinished();
};

}  // namespace engine
