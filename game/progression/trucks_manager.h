#pragma once
// The truck garage: which trucks exist, which are unlocked, which one is selected, and the wall-clock
// timers that unlock trucks 1 to 3 at 16, 32 and 48 hours after the first launch.
//
// Unlock moments are stored as the decimal text of a 64-bit value: the low 62 bits count 100 ns
// ticks since 0001-01-01 00:00:00 UTC and bit 62 marks the value as UTC (bit 63 clear). The store
// has no 64-bit integer and a float would lose ticks, so text keeps every moment exact.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/store/pref_slot.h"
#include "game/progression/truck_param.h"
#include "game/progression/trucks_manager_clock.h"

namespace game {

class TrucksManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(TrucksManager)

  using DateTime = TrucksManagerClock::time_point;
  using TimeSpan = TrucksManagerClock::duration;

  // Store keys; the per-truck keys are followed by the id in decimal.
  static constexpr const char* kPrefsCurrentVehicle = "PREFS_CURRENT_VEHICLE";
  static constexpr const char* kPrefsVehicleUnlocked = "PREFS_VEHICLE_UNLOCKED_";
  static constexpr const char* kPrefsUnlockedCarsAmount = "Prefs_UnlockedCarsAmount";
  static constexpr const char* kPrefsTimeToUnlock = "Prefs_TimeToUnlock";
  // Analytics.
  static constexpr const char* kEventTruckUnlocked = "truck_unlocked";
  static constexpr const char* kParamId = "id";

  static constexpr int kUnlockedFlag = 5;
  static constexpr float kCheckInterval = 0.5f;  // s between timer checks
  static constexpr int kHoursPerTruck = 16;      // truck n unlocks 16 * n hours after the first launch
  static constexpr std::int64_t kUtcKindBit = std::int64_t{1} << 62;
  static constexpr std::int64_t kTicksMask = kUtcKindBit - 1;

  static TrucksManager* Ins() { return engine::InstanceOf(ins_); }

  // Class-wide state, reset for every new World.
  // A truck's unlock flag and unlock moment, read every frame by the start screen's widget.
  struct TruckKeys {
    engine::PrefSlot<int> unlocked;
    engine::PrefSlot<std::string> unlockTime;
  };
  struct Shared {
    int availableCars = 4;     // ids 0 .. availableCars - 1 unlock on the timer
    int currentVehicleID = 0;  // copy of the stored selection
    std::map<int, TruckKeys> keys;
    engine::PrefSlot<int> unlockedCarsAmount{kPrefsUnlockedCarsAmount};  // read by every timer check
    engine::PrefSlot<int> currentVehicle{kPrefsCurrentVehicle};          // read by every truck card
  };
  static Shared shared;

  std::vector<TruckParam> trucksParam1;  // every truck, in display order
  TimeSpan timeSpan{};                   // span of the last timer check
  engine::TemplateRef sparklePrefab;     // spark effect at collision points
  int unlockedTruckID = 0;               // the truck the timer unlocked last

  int CurrentVehicleID() const;
  void SetCurrentVehicleID(int id);
  int UnlockedCarsAmount() const;
  void SetUnlockedCarsAmount(int amount);

  static bool IsUnlocked(int id);
  // Also rewrites the flag of a truck that is already unlocked; reports only a real unlock of a truck
  // other than 0.
  static void UnlockTruck(int id);

  // The selected truck's record; truck 0's (logged once) when the list has none for the selection.
  const TruckParam* CurrTruckParam();
  const TruckParam* GetTruckParams(int id) const;  // null (and logged) when no record has the id
  std::string VehicleIcon(int id) const;
  engine::TemplateRef GetCurrVehiclePref() const;
  std::vector<const TruckParam*> LockedTrucks() const;
  // The same into `out`, which keeps its capacity between calls.
  void LockedTrucks(std::vector<const TruckParam*>& out) const;
  int NextNoChallangeVehiclID() const;

  std::string GetTimeToUnlock(int id) const;
  // The stored moment the truck unlocks at (NoTimer() without one).
  static DateTime UnlockMoment(int id);
  bool IsTimeLockedCar() const;
  TimeSpan TimeToUnlockFirstCar() const;
  void SetTimesToUnlock();

  static DateTime Prefs2DateTime(const std::string& prefsName);
  // Prefs2DateTime(TimeKey(id)) without building the key.
  static DateTime StoredUnlockMoment(int id);
  static void DateTime2Prefs(DateTime time, const std::string& prefsName);

  // "hh:mm:ss" up to 24 total hours, else "dd:hh:mm:ss"; the sign is not shown.
  static std::string FormatTimeToUnlock(TimeSpan span);
  // The moment a missing key reads as: no timer set.
  static DateTime NoTimer();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  static std::string UnlockedKey(int id);
  static std::string TimeKey(int id);
  static TruckKeys& KeysOf(int id);
  void CheckTimers();
  const TruckParam* SelectedRecord(int id) const;

  static inline engine::Ref<TrucksManager> ins_;
  std::optional<TruckParam> param;  // cached record of the selection
  float interval = 0;               // s since the last timer check
  mutable bool selectionFallbackLogged_ = false;
};
inline TrucksManager::Shared TrucksManager::shared;

}  // namespace game
