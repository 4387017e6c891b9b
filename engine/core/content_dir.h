#pragma once
// Where the game's data lives. The binary never carries the checkout's path: it looks beside
// itself, so an installed game and a build tree both find their content.
#include <string>

namespace engine {

// The content folder, first that exists:
//   1. $TORBAKK_CONTENT_DIR, when set and non-empty;
//   2. <executable dir>/../share/torbakk/content  (an installed game: bin/ beside share/);
//   3. <executable dir>/content                   (a build tree: CMake links it to the sources);
//   4. ./content                                  (run from a checkout).
// When none exists the last candidate is returned, so the load error names a real path.
std::string DefaultContentDir();

// The folder of the running executable, from /proc/self/exe; empty when it cannot be read.
std::string ExecutableDir();

}  // namespace engine
