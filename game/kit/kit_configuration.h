#pragma once
// The kit's packaged property list "Android/AndroidConfiguration": a flat dictionary read into
// text values. Switches are on only for the exact text "TRUE".
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace game {

class KitConfiguration {
 public:
  using Values = std::map<std::string, std::string>;

  // content/config/Android/AndroidConfiguration.plist unless a path was set (tests, tools).
  static std::string Path();
  static void SetPath(std::optional<std::string> path);

  // A missing or malformed file logs an error naming it and gives an empty map.
  static Values Load(const std::string& path);
  static constexpr std::size_t kMaxBytes = 16u << 20;
  // Parses XML property-list text; nullopt with `error` set when it is not a dictionary.
  static std::optional<Values> Parse(const std::string& xml, std::string& error);

  static bool IsTrue(const Values& v, const std::string& key);
  static std::string Get(const Values& v, const std::string& key, const std::string& def = "");
};

}  // namespace game
