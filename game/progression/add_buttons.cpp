/*
 * Sets the engine, fuel and coin upgrades to one common level, five above or below the current
 * engine level and held between 0 and kCapNextStage. The engine level alone is the base: with
 * engine 7 and fuel 2, Minus brings both to 2.
 */
#include "game/progression/add_buttons.h"

#include <algorithm>

#include "engine/ui/ui_actions.h"
#include "game/progression/upgrades.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<AddButtons>("AddButtons");
const bool kAdd = engine::UIActions::Method("AddButtons.Add", &AddButtons::Add);
const bool kMinus = engine::UIActions::Method("AddButtons.Minus", &AddButtons::Minus);

constexpr int kStep = 5;

void SetAll(int n) {
  Upgrades::SetEngineLevel(n);
  Upgrades::SetFuelLevel(n);
  Upgrades::SetCoinsMultiplierLevel(n);
  // Comes after the levels, because the size of the tank depends on the fuel upgrade.
  if (Upgrades* up = Upgrades::Ins()) Upgrades::SetCurrentFuel(up->FuelMax());
}

}  // namespace

void AddButtons::Add() { SetAll(std::min(Upgrades::EngineLevel() + kStep, Upgrades::kCapNextStage)); }

void AddButtons::Minus() { SetAll(std::max(Upgrades::EngineLevel() - kStep, 0)); }

}  // namespace game
