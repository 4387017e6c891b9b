/*
 * Converts level records between JSON and LevesParameters, checking values on the way in.
 * from_json sends each key to a reader: ReadEnum looks values up in the name tables, ReadNumber
 * enforces type and range, and strings are taken by the JSON library. Failures leave as exceptions
 * for the caller to add the file and record. to_json writes the same nine keys, using the same
 * tables for the names.
 */
#include "game/run/leves_parameters.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace game {
namespace {

// Serves both directions, reading and writing. An enumerator without an entry here is written as
// "?", which ReadEnum refuses when the record is read back. The array size must grow with the
// entries.
constexpr std::array<std::pair<LevelType, const char*>, 8> kTypes{{{LevelType::countryside, "countryside"},
                                                                   {LevelType::city, "city"},
                                                                   {LevelType::winter, "winter"},
                                                                   {LevelType::mountain, "mountain"},
                                                                   {LevelType::desert, "desert"},
                                                                   {LevelType::sea, "sea"},
                                                                   {LevelType::highway, "highway"},
                                                                   {LevelType::none, "none"}}};
constexpr std::array<std::pair<AttentionEnum, const char*>, 9> kSigns{{{AttentionEnum::bridge, "bridge"},
                                                                       {AttentionEnum::downfall, "downfall"},
                                                                       {AttentionEnum::fall, "fall"},
                                                                       {AttentionEnum::jam, "jam"},
                                                                       {AttentionEnum::scull, "scull"},
                                                                       {AttentionEnum::uphill, "uphill"},
                                                                       {AttentionEnum::warning, "warning"},
                                                                       {AttentionEnum::work, "work"},
                                                                       {AttentionEnum::None, "None"}}};

// Being noreturn lets ReadEnum end in a call to it without a return value.
[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument(what); }

// Tries each entry by name, then by number, so "city" and 1 both give LevelType::city. Names must
// match exactly, including case. Numbers must be whole and in the table: 7 is refused as a level
// type because no entry has that value, and so is 1.0, which JSON holds as a floating-point
// number.
template <typename E, std::size_t N>
E ReadEnum(const nlohmann::json& v, const std::array<std::pair<E, const char*>, N>& table,
           const char* field) {
  for (auto& [value, name] : table) {
    if (v.is_string() && v.get<std::string>() == name) return value;
    if (v.is_number_integer() && v.get<int>() == static_cast<int>(value)) return value;
  }
  Bad(std::string("\"") + field + "\": " + v.dump() + " is not one of its names or values");
}

// Numbers the game indexes with, sums or waits on: whole within range, finite, positive times.
template <typename N>
N ReadNumber(const nlohmann::json& v, const char* field, N min, N max) {
  // For an integer field the JSON value itself must be an integer, so 3.0 is refused for "id" but
  // accepted for "order".
  if (!v.is_number() || (std::is_integral_v<N> && !v.is_number_integer()))
    Bad(std::string("\"") + field + "\": expected " +
        (std::is_integral_v<N> ? "a whole number" : "a number"));
  const double d = v.get<double>();
  // The comparison is done in double before converting to N, so a value too large for N is refused
  // instead of being narrowed first. Both limits are allowed. Writing the test as a negated range
  // also refuses NaN, for which every comparison is false.
  if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max)))
    Bad(std::string("\"") + field + "\": " + v.dump() + " is outside " + nlohmann::json(min).dump() + " to " +
        nlohmann::json(max).dump());
  return v.get<N>();
}

// Highest accepted value, itself included, for both "id" and "lvl".
constexpr int kMaxLevels = 100000;
// One day in seconds, the upper limit of a reference time.
constexpr float kMaxSeconds = 86400;

}  // namespace

const char* LevelTypeName(LevelType t) {
  for (auto& [v, n] : kTypes)
    if (v == t) return n;
  return "?";
}

const char* AttentionName(AttentionEnum a) {
  for (auto& [v, n] : kSigns)
    if (v == a) return n;
  return "?";
}

// Only the keys present are assigned, so a missing one keeps the value p already has: for a fresh
// record, {"name": "a"} gives order 0 and type countryside. An exception can leave p partly
// filled, so the caller should drop it.
void from_json(const nlohmann::json& j, LevesParameters& p) {
  if (!j.is_object()) Bad("a level record must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const nlohmann::json& v = it.value();
    if (k == "attention")
      p.attention = ReadEnum(v, kSigns, "attention");
    else if (k == "type")
      p.type = ReadEnum(v, kTypes, "type");
    else if (k == "name")
      v.get_to(p.name);
    else if (k == "order")
      p.order = ReadNumber(v, "order", -1e9f, 1e9f);
    else if (k == "difficulty")
      p.difficulty = ReadNumber(v, "difficulty", 0.0f, 1000.0f);
    else if (k == "descripton")
      v.get_to(p.descripton);
    else if (k == "bestTime") {
      if (!v.is_array() || v.size() > 1000) Bad("\"bestTime\": expected an array of at most 1000 times");
      // Replaces the times instead of adding to those p already holds. An empty array is accepted
      // and leaves no times.
      p.bestTime.clear();
      for (const auto& t : v) p.bestTime.push_back(ReadNumber(t, "bestTime", 0.01f, kMaxSeconds));
    } else if (k == "id")
      p.id = ReadNumber(v, "id", 0, kMaxLevels);
    else if (k == "lvl")
      p.lvl = ReadNumber(v, "lvl", 0, kMaxLevels);
    else
      Bad("unknown level record key \"" + k + "\"");
  }
}

void to_json(nlohmann::json& j, const LevesParameters& p) {
  j = nlohmann::json{{"attention", AttentionName(p.attention)},
                     {"type", LevelTypeName(p.type)},
                     {"name", p.name},
                     {"order", p.order},
                     {"difficulty", p.difficulty},
                     {"descripton", p.descripton},
                     {"bestTime", p.bestTime},
                     {"id", p.id},
                     {"lvl", p.lvl}};
}

}  // namespace game
