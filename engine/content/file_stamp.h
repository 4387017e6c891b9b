#pragma once
// A file's size and modification time: what tells a kept parse of a content file from a stale one
// at the cost of a stat.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type mtime;

  // None when the file's size or time cannot be read (such a file is never taken as unchanged).
  static std::optional<FileStamp> Of(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto mtime = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return FileStamp{size, mtime};
  }
  bool operator==(const FileStamp&) const = default;
};

}  // namespace engine
