/*
 * Turns stored upgrade levels into prices, fuel, torque and coin rate, mixing in scene curves, the
 * selected truck's factors and the game mode. Getters for frequently read values go through the
 * slots in the shared state, while most setters write straight to the store. IsNextGameStage
 * recomputes the shared isTrailer2Added flag, and MaxUpgradeLevel, the price formulas and MoreFuel
 * refresh it by calling that method. MinTorque, Torque and MoreCoins only read the flag, so they
 * follow whichever stage was computed last.
 */
#include "game/progression/upgrades.h"

#include <algorithm>
#include <cmath>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "game/ads/pm.h"
#include "game/progression/trucks_manager.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"

namespace game {
namespace {

using engine::math::Mathf;

engine::Prefs& Store() { return engine::World::Current().prefs(); }

// What the formulas need from the rest of the game, gathered in one place.

// Number of records in the level catalogue; 0 when there is no catalogue.
int CatalogueSize() {
  LevelsManager* lm = LevelsManager::Ins();
  return lm ? static_cast<int>(lm->levels.size()) : 0;
}

// Extra fuel of the loaded level scene.
float LevelSceneMoreFuel() {
  Level* level = Level::Ins();
  return level ? level->moreFuel : 0;
}

bool OpenWorld() { return GameManager::shared.openWorldChallengeLocal; }

// Fuel capacity while the tutorial runs, or a negative value when it does not decide it.
float TutorialFuelMax(float moreFuel) {
  // -1 tells FuelMax to use its normal formula; a value of 0 or more becomes the whole capacity,
  // without the early-level or level-scene extras.
  if (!Tutorial::IsTutorial()) return -1;
  switch (Tutorial::CurrStep()) {
    case TutorialSteps::FirstDrive:
      return 7;
    case TutorialSteps::BuyFuel:
    case TutorialSteps::SecondDrive:
      return 12;
    case TutorialSteps::TwoMountains:
      return moreFuel + 12 + 3;
    default:
      return -1;
  }
}

// Factors of the selected truck's record.
struct TruckFactors {
  float engine = 1;
  float fuel = 1;
  float moreCoins = 1;
};
TruckFactors CurrentTruck() {
  TrucksManager* tm = TrucksManager::Ins();
  const TruckParam* p = tm ? tm->CurrTruckParam() : nullptr;
  // Without a manager or record the factors stay 1, which leaves the formulas unchanged.
  if (!p) return {};
  return {p->engine, p->fuel, p->moreCoins};
}

float CostFactor() { return PM::CostFactor(); }

const bool kStatics = engine::StaticState::Register(Upgrades::shared);

const auto kReg = engine::ComponentType<Upgrades>("Upgrades")
                      .Field("prices", &Upgrades::prices)
                      .Field("torqueCurve", &Upgrades::torqueCurve)
                      .Field("torque2Curve", &Upgrades::torque2Curve)
                      .Field("fuel2Curve", &Upgrades::fuel2Curve);

// An upgrade level is never below 0; a damaged store's negative level would make a negative
// price, and buying at it would pay the player.
int StoredUpgradeLevel(engine::PrefSlot<int>& slot) { return std::max(0, slot.Get(Store(), 0)); }

}  // namespace

void Upgrades::Awake() { ins_ = this; }

float Upgrades::Coins() { return shared.coins.Get(Store(), 0); }
void Upgrades::SetCoins(float v) { Store().SetFloat(kPrefsCoins, v); }

int Upgrades::Level() { return shared.level.Get(Store(), 0); }
void Upgrades::SetLevel(int v) {
  Store().SetInt(kPrefsLevel, v);
  shared.LevelLocal = v;
  // The maximum only rises here: setting level 5 after reaching 12 keeps it at 12.
  SetMaxLevel(std::max(MaxLevel(), v));
}

int Upgrades::MaxLevel() { return Store().GetInt(kPrefsMaxLevel, 0); }
void Upgrades::SetMaxLevel(int v) { Store().SetInt(kPrefsMaxLevel, v); }

int Upgrades::NormalModeLevel() { return shared.normalModeLevel.Get(Store(), 0); }
void Upgrades::SetNormalModeLevel(int v) { Store().SetInt(kPrefsNormalModeLevel, v); }

// The tank is read and written several times a frame: the slot's key is not built per call.
float Upgrades::CurrentFuel() { return shared.currentFuel.Get(Store(), 10); }
void Upgrades::SetCurrentFuel(float v, engine::Durability d) { shared.currentFuel.Set(Store(), v, d); }

int Upgrades::FuelLevel() { return StoredUpgradeLevel(shared.fuelLevel); }
void Upgrades::SetFuelLevel(int v) { Store().SetInt(kPrefsFuelLevel, v); }

int Upgrades::EngineLevel() { return StoredUpgradeLevel(shared.engineLevel); }
void Upgrades::SetEngineLevel(int v) { Store().SetInt(kPrefsEngineLevel, v); }

int Upgrades::CoinsMultiplierLevel() { return StoredUpgradeLevel(shared.coinsMultiplierLevel); }
void Upgrades::SetCoinsMultiplierLevel(int v) { Store().SetInt(kPrefsCoinsMultiplierLevel, v); }

bool Upgrades::IsFuel() { return CurrentFuel() >= 0; }

int Upgrades::OrderLevel() {
  int n = CatalogueSize();
  // Levels past the end of the catalogue wrap around: with 40 records, level 45 plays as 5. The
  // count is tested first because a modulo by zero is undefined.
  return n > 0 ? Level() % n : Level();
}

bool Upgrades::IsNextGameStage() {
  int n = CatalogueSize();
  // Level indices start at 0, so the next stage begins when the index equals the catalogue size.
  // An empty catalogue never starts it.
  shared.isTrailer2Added = n > 0 && Level() >= n;
  return shared.isTrailer2Added;
}

int Upgrades::MaxUpgradeLevel(const std::string&) {
  // Called before the open-world test so that the shared stage flag is refreshed in that mode too;
  // a short-circuit could skip it.
  bool next = IsNextGameStage();
  return (next || OpenWorld()) ? kCapNextStage : kCapFirstStage;
}

bool Upgrades::IsMax(const std::string& key) { return GetLevel(key) >= MaxUpgradeLevel(key); }

int Upgrades::GetLevel(const std::string& key) {
  if (key == kKeyFuel) return FuelLevel();
  if (key == kKeyEngine) return EngineLevel();
  return CoinsMultiplierLevel();
}

float Upgrades::GetCost(const std::string& key) const {
  if (key == kKeyFuel) return FuelCost();
  if (key == kKeyEngine) return EngineCost();
  return CoinsMultiplierCost();
}

void Upgrades::AddLevel(const std::string& key, int value) {
  if (key == kKeyFuel) {
    SetFuelLevel(std::min(FuelLevel() + value, kCapNextStage));
    // Refills the tank after the new level is stored, because FuelMax reads that level; the other
    // order would fill to the old capacity.
    SetCurrentFuel(FuelMax());
  } else if (key == kKeyEngine) {
    SetEngineLevel(std::min(EngineLevel() + value, kCapNextStage));
  } else {
    SetCoinsMultiplierLevel(std::min(CoinsMultiplierLevel() + value, kCapNextStage));
  }
}

float Upgrades::RoundTo50(float v) { return std::floor(v / 50.0f) * 50.0f; }
float Upgrades::RoundTo(float v, float step) { return std::floor(v / step) * step; }

// The curve is read at the level's share of the current cap, so a higher cap moves the same level
// to an earlier point: level 75 reads at 0.5 under 150 but at about 0.21 under 350. Rounding comes
// last and goes down: base 900, shape 0.5 and factor 0.9 give 495, so the price is 450.
float Upgrades::Cost(int level, float base) const {
  float max = static_cast<float>(MaxUpgradeLevel());
  float shape = prices.Evaluate(static_cast<float>(level) / max);
  return RoundTo50((base * shape + 100.0f) * CostFactor());
}

float Upgrades::FuelCost() const {
  int l = FuelLevel();
  return Cost(l, static_cast<float>(l) * 300.0f);
}
float Upgrades::EngineCost() const {
  int l = EngineLevel();
  return Cost(l, static_cast<float>(l) * 300.0f);
}
float Upgrades::CoinsMultiplierCost() const {
  int l = CoinsMultiplierLevel();
  return Cost(l, RoundTo50(static_cast<float>(l) * 150.0f));
}

float Upgrades::MoreFuel() const {
  float lf = static_cast<float>(FuelLevel());
  if (IsNextGameStage()) {
    engine::Prefs& p = Store();
    // The stage's fuel curve starts from the level the player had when the stage began.
    if (!p.HasKey(kFuelLevelAtStartOfStage)) p.SetInt(kFuelLevelAtStartOfStage, FuelLevel());
    // Limiting the start to 150 keeps the divisor at 200 or more. Starting from 150, fuel level
    // 250 reads the curve at 100 / 200 = 0.5.
    float s = static_cast<float>(std::min(150, p.GetInt(kFuelLevelAtStartOfStage, 0)));
    return Mathf::Lerp(0, 110, fuel2Curve.Evaluate(Mathf::Clamp01((lf - s) / (350.0f - s))));
  }
  float truckFuel = CurrentTruck().fuel;
  if (OpenWorld())
    return (Mathf::Lerp(0, 80, lf / 150.0f) + Mathf::Lerp(0, 40, (lf - 150.0f) / 200.0f)) * truckFuel;
  // Half of the 150 levels gives half of the 80: level 75 with a truck factor of 1 adds 40.
  return Mathf::Lerp(0, 80, lf / 150.0f) * truckFuel;
}

float Upgrades::FuelMax() const {
  float more = MoreFuel();
  float tutorial = TutorialFuelMax(more);
  if (tutorial >= 0) return tutorial;
  // With 40 extra fuel at level 2 and nothing from the scene, this is 40 + 10 + 3 = 53; the 3
  // disappears from level 4 on.
  return more + 10.0f + (Level() < 4 ? 3.0f : 0.0f) + LevelSceneMoreFuel();
}

float Upgrades::MinTorque() {
  // Levels 0 to 2 get 100 more, so the first stage starts at 600 and drops to 500 at level 3.
  return (shared.isTrailer2Added ? 550.0f : 500.0f) + (Level() < 3 ? 100.0f : 0.0f);
}

float Upgrades::Torque() const {
  float le = static_cast<float>(EngineLevel());
  float k;
  if (shared.isTrailer2Added) {
    k = Mathf::Lerp(0, 2.4f, torque2Curve.Evaluate(Mathf::Clamp01(le / 350.0f)));
  } else {
    // AddLevel can store engine levels up to 350 in this stage as well, so the clamp holds the
    // curve at its end from 150 on.
    k = Mathf::Lerp(0, 1.2f, torqueCurve.Evaluate(Mathf::Clamp01(le / 150.0f)));
    if (OpenWorld()) k += Mathf::Lerp(0, 0.3f, (le - 150.0f) / 200.0f);
  }
  // k is the gain over the base torque: 1.2 at a base of 500 with a truck factor of 1 gives 1100.
  return (k + 1.0f) * MinTorque() * CurrentTruck().engine;
}

// Grows by 0.01 per engine level and stays at 1 from level 100.
float Upgrades::Stiffnes() { return std::min(static_cast<float>(EngineLevel()) * 0.01f, 1.0f); }

// The added 2 keeps a rate at multiplier level 0. At level 100 with a truck factor of 1, the first
// stage gives 50 + 2 = 52; the next stage also reaches 52, then doubles it to 104 on the first
// level of a pass. The distance multiplier applies last.
float Upgrades::MoreCoins() {
  float lc = static_cast<float>(CoinsMultiplierLevel());
  float truckCoins = CurrentTruck().moreCoins;
  float c;
  if (shared.isTrailer2Added) {
    // The first levels of each pass pay more.
    c = (Mathf::Lerp(0, 175, lc / 350.0f) * truckCoins + 2.0f) *
        Mathf::Lerp(2, 1, static_cast<float>(OrderLevel()) / 5.0f);
  } else if (OpenWorld()) {
    c = (Mathf::Lerp(0, 100, lc / 200.0f) + Mathf::Lerp(0, 30, (lc - 200.0f) / 150.0f)) * truckCoins + 2.0f;
  } else {
    c = Mathf::Lerp(0, 100, lc / 200.0f) * truckCoins + 2.0f;
  }
  return c * shared.DistanceCoinMultiplier;
}

float Upgrades::MoreCoinsNormalized() {
  // Full scale is 300, below the 350 cap, so levels from 300 up all read as 1.
  return Mathf::Clamp01(static_cast<float>(CoinsMultiplierLevel()) / 300.0f);
}

}  // namespace game
