#pragma once
// Shared by the store tests: a scratch folder and a record of the error lines logged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace engine::test {

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "torbakk-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "data" / "prefs.sqlite3").string();
    sink_ = Log::AddSink([this](Log::Level level, const std::string& line) {
      if (level == Log::Level::Error) errors_.push_back(line);
    });
  }
  void TearDown() override {
    Log::RemoveSink(sink_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Files next to the store whose names start with prefix.
  std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()))
      if (e.path().string().starts_with(prefix)) found.push_back(e.path().string());
    return found;
  }

  std::filesystem::path dir_;
  std::string path_;
  std::vector<std::string> errors_;
  int sink_ = 0;
};

// Caps the size any file of this process may grow to, as a full disk would.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_{};
};

// Opens the file with a plain connection of its own and runs SQLite's integrity check.
inline std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return answer;
}

}  // namespace engine::test
