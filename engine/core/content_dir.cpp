/*
 * Finds the content folder by trying an environment override, then places relative to the running
 * executable, then the working directory; the error_code overloads make a failed file system query
 * fall through to the next choice instead of throwing.
 */
#include "engine/core/content_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
}

std::string DefaultContentDir() {
  if (const char* env = std::getenv("TORBAKK_CONTENT_DIR"); env != nullptr && env[0] != '\0') return env;
  std::error_code ec;
  const std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    for (const fs::path& candidate :
         {fs::path(exeDir) / ".." / "share" / "torbakk" / "content", fs::path(exeDir) / "content"}) {
      // weakly_canonical folds the "..", so /opt/bin/../share/torbakk/content comes back as
      // /opt/share/torbakk/content.
      if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
  }
  return (fs::current_path(ec) / "content").string();
}

}  // namespace engine
