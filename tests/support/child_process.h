#pragma once
// Starting the game's own binary from tests: no shell, our environment with a few entries
// replaced.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Runs a command without a shell; returns its exit status (-1 when it could not run).
inline int RunCommand(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Our environment with the extra entries replacing same-named ones. System libraries under
  // the window (D-Bus through SDL) keep small allocations to exit, so a sanitizer build of the
  // player must not fail on leaks it does not own.
  std::vector<std::string> overrides = extraEnv;
  const char* asan = std::getenv("ASAN_OPTIONS");
  overrides.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  auto key = [](const std::string& kv) { return kv.substr(0, kv.find('=')); };
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (auto& o : overrides) replaced = replaced || key(o) == key(kv);
    if (!replaced) envStore.push_back(kv);
  }
  envStore.insert(envStore.end(), overrides.begin(), overrides.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
