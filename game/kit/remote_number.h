#pragma once
// The one reader of numbers in remote values, with the same rules for every key: white space
// around is allowed, then at most one sign, decimal digits with an optional fraction and
// exponent, and nothing else ("nan", "inf", "0x10", "+-1" and "1," do not read). A value that
// reads but lies outside the range its use allows is refused like one that does not read.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace game {

class RemoteNumber {
 public:
  struct Range {
    double min, max;
  };

  // A finite number, or nullopt.
  static std::optional<double> Parse(const std::string& text);
  // A 32-bit integer without fraction or exponent, or nullopt.
  static std::optional<std::int32_t> ParseInt(const std::string& text);
  // The range a key's use allows (all finite numbers for a key without a rule).
  static Range RangeOf(const std::string& key);

  // `text` of `key` when it reads and is in range; otherwise nullopt, and a text that is there
  // but unusable is logged once per key and text.
  static std::optional<double> Number(const std::string& key, const std::string& text);
  static std::optional<std::int32_t> Int(const std::string& key, const std::string& text);

 private:
  static void Refuse(const std::string& key, const std::string& text, const char* why);
  template <typename T>
  static std::optional<T> Checked(const std::string& key, const std::string& text, std::optional<T> v,
                                  const char* notRead);
  struct Shared {
    std::set<std::string> warned;  // key + '\n' + text
  };
  static inline Shared shared;
  friend struct RemoteNumberReset;
};

}  // namespace game
