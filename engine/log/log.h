#pragma once
// The platform log. Game "error log" lines go to Error, diagnostics to Debug.
#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>

namespace engine {

class Log {
 public:
  enum class Level { Debug, Info, Warn, Error };

  template <typename... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Warn(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
  }

  static void Write(Level level, const std::string& message);

  // Observers see every line (the sim trace records error lines). Returns a token for RemoveSink.
  using Sink = std::function<void(Level, const std::string&)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int token);

  // Lines below this level are not printed to the console (sinks still see them).
  static void SetConsoleLevel(Level level);
  // Also write every line to this file (the window player's log path).
  static void SetFile(const std::string& path);
  static const std::string& FilePath();
};

}  // namespace engine
