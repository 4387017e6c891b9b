#pragma once
// The game's content with one file replaced by an edited copy; every other entry links to the
// real one, so the folder costs next to nothing. The game reads it through TORBAKK_CONTENT_DIR.
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace testsupport {

// Makes `dir`/content with `rel` (a JSON file under content/) passed through `edit`; returns the
// content folder.
inline std::filesystem::path MutatedContent(const std::filesystem::path& dir,
                                            const std::filesystem::path& rel,
                                            const std::function<void(nlohmann::json&)>& edit) {
  namespace fs = std::filesystem;
  fs::path from = fs::path(TORBAKK_SOURCE_DIR) / "content", to = dir / "content";
  fs::remove_all(to);
  for (const fs::path& part : rel) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
      if (e.path().filename() != part) fs::create_directory_symlink(e.path(), to / e.path().filename());
    from /= part;
    to /= part;
  }
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(from));
  edit(doc);
  std::ofstream(to) << doc.dump(1);
  return dir / "content";
}

}  // namespace testsupport
