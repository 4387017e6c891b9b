/*
 * Steps the level index up by one, or down to no less than 0, and then restarts through
 * GameManager. The level is set first so that the restart finds it; without a GameManager the
 * level still changes and nothing restarts.
 */
#include "game/progression/add_levels.h"

#include <algorithm>

#include "engine/ui/ui_actions.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<AddLevels>("AddLevels");
const bool kAdd = engine::UIActions::Method("AddLevels.Add", &AddLevels::Add);
const bool kMinus = engine::UIActions::Method("AddLevels.Minus", &AddLevels::Minus);

void Restart() {
  if (GameManager* gm = GameManager::Ins()) gm->RestartGame(0);
}

}  // namespace

void AddLevels::Add() {
  Upgrades::SetLevel(Upgrades::Level() + 1);
  Restart();
}

void AddLevels::Minus() {
  Upgrades::SetLevel(std::max(Upgrades::Level() - 1, 0));
  Restart();
}

}  // namespace game
