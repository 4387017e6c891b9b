#pragma once
// One truck of the garage: its id, the factors it applies to the upgrades and what it looks like.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/component_registry.h"

namespace game {

struct TruckParam {
  TruckParam() = default;
  TruckParam(float engine, float fuel, float moreCoins) : engine(engine), fuel(fuel), moreCoins(moreCoins) {}

  int id = 0;                   // key of the unlock flag and the unlock timer
  float engine = 1;             // torque factor
  float fuel = 1;               // factor on the fuel upgrade's share of the tank
  float moreCoins = 1;          // factor on the coin upgrade's term
  bool challange = false;       // unlocked by the challenge mode, never by the timer
  engine::TemplateRef vehicle;  // the drivable truck
  std::string icons;            // sprite name of the truck's icon

  // Reads one record of a scene list; a wrong field type or an unknown field fails with the place.
  static TruckParam FromJson(const nlohmann::json& j, engine::LoadContext& ctx);
};

}  // namespace game
