#pragma once
// Content that is wrong but did not stop the game (a scene or template that did not load, a level
// that cannot be played): logged, and the latest kept so the executable can show it (play) or end
// with its own status (sim).
#include <spdlog/fmt/fmt.h>

#include <string>

namespace engine {

class ContentErrors {
 public:
  template <typename... A>
  static void Report(fmt::format_string<A...> f, A&&... a) {
    Add(fmt::format(f, std::forward<A>(a)...));
  }
  static void Add(const std::string& message);
  // The latest error, empty while content is sound.
  static const std::string& Last() { return shared.last; }
  static int Count() { return shared.count; }

  struct Shared {
    std::string last;
    int count = 0;
  };
  static Shared shared;
};

}  // namespace engine
