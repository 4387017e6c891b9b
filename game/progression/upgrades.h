#pragma once
// Wallet, level index and the three upgrade levels, and the formulas that turn upgrade levels into
// prices, fuel capacity, torque, suspension stiffness and coin rate. Stored values are read and
// written on every access.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/animation_curve.h"
#include "engine/store/pref_slot.h"
#include "game/progression/upgrades_enum.h"

namespace game {

class Upgrades : public engine::Component {
 public:
  TORBAKK_COMPONENT(Upgrades)

  // Store keys.
  static constexpr const char* kPrefsCoins = "Prefs_Coins";
  static constexpr const char* kPrefsLevel = "Prefs_Level";
  static constexpr const char* kPrefsMaxLevel = "Prefs_MaxLevel";
  static constexpr const char* kPrefsNormalModeLevel = "Prefs_NormalModeLevel";
  static constexpr const char* kPrefsCurrentFuel = "Prefs_CurrentFuel";
  static constexpr const char* kPrefsFuelLevel = "Prefs_FuelLevel";
  static constexpr const char* kPrefsEngineLevel = "Prefs_EngineLevel";
  static constexpr const char* kPrefsCoinsMultiplierLevel = "Prefs_CoinsMultiplierLevel";
  static constexpr const char* kFuelLevelAtStartOfStage = "FUEL_LEVEL_AT_START_OF_STAGE";
  // Remote parameter keys.
  static constexpr const char* kRemoteCostMultiplier = "upgrades_cost_multiplier";
  // Upgrade keys; any other key means the coin multiplier.
  static constexpr const char* kKeyFuel = "Fuel";
  static constexpr const char* kKeyEngine = "Engine";

  static constexpr int kCapFirstStage = 150;
  static constexpr int kCapNextStage = 350;

  static Upgrades* Ins() { return engine::InstanceOf(ins_); }

  // Scene curves, evaluated at a time in [0, 1].
  engine::math::AnimationCurve prices;
  engine::math::AnimationCurve torqueCurve;
  engine::math::AnimationCurve torque2Curve;
  engine::math::AnimationCurve fuel2Curve;

  // Run values; they survive scene reloads.
  // Class-wide state, reset for every new World.
  struct Shared {
    float DistanceCoinMultiplier = 1;
    int LevelLocal = 0;
    float LevelCoins = 0;
    bool isTrailer2Added = false;
    float calculateTorque = 0;
    float calculateMoreCoins = 0;
    // Keys read every frame (HUD, vehicle, run checks), read again only after a write.
    engine::PrefSlot<float> coins{kPrefsCoins};
    engine::PrefSlot<int> level{kPrefsLevel};
    engine::PrefSlot<int> normalModeLevel{kPrefsNormalModeLevel};
    engine::PrefSlot<float> currentFuel{kPrefsCurrentFuel};
    engine::PrefSlot<int> fuelLevel{kPrefsFuelLevel};
    engine::PrefSlot<int> engineLevel{kPrefsEngineLevel};
    engine::PrefSlot<int> coinsMultiplierLevel{kPrefsCoinsMultiplierLevel};
  };
  static Shared shared;

  void Awake() override;

  // Stored properties.
  static float Coins();
  static void SetCoins(float v);
  static int Level();
  // Also refreshes LevelLocal and MaxLevel.
  static void SetLevel(int v);
  static int MaxLevel();
  static void SetMaxLevel(int v);
  static int NormalModeLevel();
  static void SetNormalModeLevel(int v);
  static float CurrentFuel();
  // Periodic while driving: the tank changes every frame the throttle is held.
  static void SetCurrentFuel(float v, engine::Durability d = engine::Durability::Durable);
  static int FuelLevel();
  static void SetFuelLevel(int v);
  static int EngineLevel();
  static void SetEngineLevel(int v);
  static int CoinsMultiplierLevel();
  static void SetCoinsMultiplierLevel(int v);

  // Derived values, recomputed on every read.
  static bool IsFuel();
  static int OrderLevel();
  float FuelMax() const;
  float MoreFuel() const;
  static float MinTorque();
  float Torque() const;
  static float Stiffnes();
  static float MoreCoins();
  static float MoreCoinsNormalized();
  float FuelCost() const;
  float EngineCost() const;
  float CoinsMultiplierCost() const;

  static int GetLevel(const std::string& key);
  float GetCost(const std::string& key) const;
  void AddLevel(const std::string& key, int value);
  static int MaxUpgradeLevel(const std::string& key = {});
  static bool IsMax(const std::string& key);
  static bool IsNextGameStage();

  static float RoundTo50(float v);
  static float RoundTo(float v, float step);

 private:
  float Cost(int level, float base) const;

  static inline engine::Ref<Upgrades> ins_;
};
inline Upgrades::Shared Upgrades::shared;

}  // namespace game
