/*
 * Turns remote configuration text into a usable number, or into nothing so that the caller's
 * default holds. Number and Int run the text through Canonical and from_chars, then through the
 * key's range in Checked. Refused values go to Refuse, which uses the shared warned set to log a
 * key and text pair once. Parse and ParseInt apply no range when called alone.
 */
#include "game/kit/remote_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/static_state.h"
#include "engine/log/log.h"

namespace game {

struct RemoteNumberReset {
  static bool Register() { return engine::StaticState::Register(RemoteNumber::shared); }
};

namespace {
const bool kReset = RemoteNumberReset::Register();

// The cast is needed because std::isspace is undefined for negative values, which bytes above 127
// have where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text between surrounding white space, checked against the grammar; `whole` asks for
// digits only after the sign.
std::optional<std::string> Canonical(const std::string& text, bool whole) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  // Blank text becomes an empty string here and fails the digit count below.
  std::string t = text.substr(b, e - b);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t digitsStart = i;
  // Moves past a run of digits and returns its length, so each use can demand at least one.
  auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    return i - from;
  };
  std::size_t n = digits();
  if (!whole && i < t.size() && t[i] == '.') {
    ++i;
    n += digits();
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, while "." and "-" do not.
  // Words such as "inf" and "nan", which from_chars would accept, are stopped here too.
  if (n == 0) return std::nullopt;
  if (!whole && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // "1e5" passes, but "1e" and "1e+" lack the exponent's digits.
    if (digits() == 0) return std::nullopt;
  }
  if (i != t.size() || digitsStart > 1) return std::nullopt;
  if (!t.empty() && t[0] == '+') t.erase(0, 1);  // from_chars takes no plus
  return t;
}

// Ranges by use: shares and thresholds of progress in [0, 1], a price factor that keeps prices
// positive and representable, counts of wins and levels that cannot overflow when added to a
// counter, times up to a day or a year.
const std::map<std::string, RemoteNumber::Range>& Ranges() {
  // 31,536,000 seconds.
  constexpr double kYear = 365.0 * 24 * 3600;
  static const std::map<std::string, RemoteNumber::Range> table{
      {"refill_threshold", {0, 1}},
      {"upgrades_cost_multiplier", {0.01, 100}},
      {"levels_to_unlock_world_challenge", {0, 100000}},
      {"records_to_unlock_challange_truck1", {0, 100000}},
      {"golden_frame_1", {0, 100000}},
      {"golden_frame_2", {0, 100000}},
      {"golden_frame_3", {0, 100000}},
      {"golden_frame_reward", {0, 1000}},
      {"rate_me_show_after_winnings_number", {0, 1000000}},
      {"interstitial_firts_interval_seconds", {0, kYear}},
      {"interstitial_freq_seconds", {0, kYear}},
      {"BannerRefreshTime", {0, 24 * 3600}},
      {"PlovoBannerInterval", {-1000000, 1000000}},
  };
  return table;
}
}  // namespace

std::optional<double> RemoteNumber::Parse(const std::string& text) {
  auto t = Canonical(text, false);
  if (!t) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(t->data(), t->data() + t->size(), v);
  // "1e999" fits the grammar but not a double, so from_chars reports an error and nothing is
  // returned.
  if (r.ec != std::errc() || r.ptr != t->data() + t->size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Refuses instead of rounding: "3.0" and "1e3" fail the whole-number grammar, and "3000000000"
// exceeds 32 bits.
std::optional<std::int32_t> RemoteNumber::ParseInt(const std::string& text) {
  auto t = Canonical(text, true);
  if (!t) return std::nullopt;
  std::int32_t v = 0;
  auto r = std::from_chars(t->data(), t->data() + t->size(), v);
  if (r.ec != std::errc() || r.ptr != t->data() + t->size()) return std::nullopt;
  return v;
}

RemoteNumber::Range RemoteNumber::RangeOf(const std::string& key) {
  auto it = Ranges().find(key);
  if (it != Ranges().end()) return it->second;
  // A key without an entry gets the full finite range, so Checked passes any number that was
  // parsed.
  return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
}

void RemoteNumber::Refuse(const std::string& key, const std::string& text, const char* why) {
  // Empty text is refused silently. For the rest, insert reports false for a pair already seen, so
  // reading the same bad value repeatedly warns once, while a new bad value for the key warns
  // again.
  if (text.empty() || !shared.warned.insert(key + '\n' + text).second) return;
  engine::Log::Warn("remote value {} = '{}' {}; the default holds", key, text, why);
}

template <typename T>
std::optional<T> RemoteNumber::Checked(const std::string& key, const std::string& text, std::optional<T> v,
                                       const char* notRead) {
  if (!v) {
    Refuse(key, text, notRead);
    return std::nullopt;
  }
  const Range r = RangeOf(key);
  // Both limits are inclusive: for golden_frame_reward "1000" is returned and "1001" refused.
  // Values are not clamped.
  if (*v < r.min || *v > r.max) {
    Refuse(key, text, "is out of range");
    return std::nullopt;
  }
  return v;
}

std::optional<double> RemoteNumber::Number(const std::string& key, const std::string& text) {
  return Checked(key, text, Parse(text), "is not a number");
}

std::optional<std::int32_t> RemoteNumber::Int(const std::string& key, const std::string& text) {
  return Checked(key, text, ParseInt(text), "is not a whole number");
}

}  // namespace game
