/*
 * Sends each log line to the console, to an optional file and to the registered sinks. One
 * LogState, made on first use, is shared by all the calls. Write is the single path for lines, and
 * the other functions only change where they go.
 */
#include "engine/log/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  std::string filePath;
  std::map<int, Log::Sink> sinks;
  int nextToken = 1;
  bool writing = false;
};

LogState& State() {
  // Built once, on the first call, so logging works whatever the order in which other static
  // objects start.
  static LogState s = [] {
    LogState st;
    st.console = spdlog::stderr_color_st("torbakk");
    st.console->set_pattern("[%^%l%$] %v");
    // Debug and Info lines stay off the console until SetConsoleLevel lowers this.
    st.console->set_level(spdlog::level::warn);
    return st;
  }();
  return s;
}

spdlog::level::level_enum ToSpd(Log::Level l) {
  switch (l) {
    case Log::Level::Debug:
      return spdlog::level::debug;
    case Log::Level::Info:
      return spdlog::level::info;
    case Log::Level::Warn:
      return spdlog::level::warn;
    case Log::Level::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void Log::Write(Level level, const std::string& message) {
  LogState& s = State();
  s.console->log(ToSpd(level), message);
  if (s.file) s.file->log(ToSpd(level), message);
  // The nested line has already reached the console and the file; only the sinks miss it.
  if (s.writing) return;  // a sink that logs must not recurse
  s.writing = true;
  auto sinks = s.sinks;  // a sink may remove itself
  for (auto& [token, sink] : sinks) sink(level, message);
  s.writing = false;
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  int token = s.nextToken++;
  s.sinks.emplace(token, std::move(sink));
  return token;
}

void Log::RemoveSink(int token) { State().sinks.erase(token); }

void Log::SetConsoleLevel(Level level) { State().console->set_level(ToSpd(level)); }

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  try {
    s.file = spdlog::basic_logger_st("torbakk-file", path, true);
    // A new spdlog logger starts at info, so Debug lines would be dropped without this.
    s.file->set_level(spdlog::level::debug);
    s.file->flush_on(spdlog::level::warn);
    // Set only after the file opened; a failure keeps the previous file and path.
    s.filePath = path;
  } catch (const spdlog::spdlog_ex& e) {
    s.console->error("cannot open log file {}: {}", path, e.what());
  }
}

const std::string& Log::FilePath() { return State().filePath; }

}  // namespace engine
