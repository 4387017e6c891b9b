#include "game/run/leves_parameters.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace game {
namespace {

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

[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument(what); }

template <typename E, std::size_t N>
E ReadEnum(const nlohmann::json& v, const std::array<std::pair<E, const char*>, N>& table,
           const char* field) {
  for (auto& [value, name] : table) {
    if (v.is_string() && v.get<std::string>() == name) return value;
    if (v.is_number_integer() && v.get<int>() == static_cast<int>(value)) return value;
  }
  Bad(std::string("\"") + field + "\": " + v.dump() + " is not one of its names or values");
}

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
      v.get_to(p.order);
    else if (k == "difficulty")
      v.get_to(p.difficulty);
    else if (k == "descripton")
      v.get_to(p.descripton);
    else if (k == "bestTime")
      v.get_to(p.bestTime);
    else if (k == "id")
      v.get_to(p.id);
    else if (k == "lvl")
      v.get_to(p.lvl);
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
