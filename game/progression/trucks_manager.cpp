/*
 * Tracks which trucks are unlocked, which one is selected and when the timed ones fall due, with
 * the store as the lasting record. Awake unlocks truck 0 and has SetTimesToUnlock write a moment
 * for each locked timed truck without one. Update then polls between runs, and CheckTimers unlocks
 * the trucks whose moment has passed. Timed trucks are the ids from 0 up to, but not including,
 * shared.availableCars; trucksParam1 holds the records that describe the trucks. The selected id
 * and the store slots are cached in shared, the selected record in param.
 */
#include "game/progression/trucks_manager.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/core/static_state.h"
#include "engine/log/log.h"
#include "game/kit/kordex.h"
#include "game/props/prop_reward.h"
#include "game/run/game_manager.h"
#include "game/ui/new_car_ui.h"

namespace game {

using engine::Log;
using std::chrono::hours;

namespace {

const bool kStatics = engine::StaticState::Register(TrucksManager::shared);

const auto kReg = engine::ComponentType<TrucksManager>("TrucksManager")
                      .Custom("trucksParam1",
                              [](TrucksManager& m, const nlohmann::json& v, engine::LoadContext& ctx) {
                                if (!v.is_array()) ctx.Fail("expected an array of truck records");
                                // The loaded list replaces the present one. Its order matters,
                                // since the front record serves as the starting value of param and
                                // as the last fallback for a selection.
                                m.trucksParam1.clear();
                                const std::string field = ctx.field;
                                for (std::size_t i = 0; i < v.size(); ++i) {
                                  // The index goes into the path so that a failure names the
                                  // record, as in "[2].fuel".
                                  ctx.field = field + "[" + std::to_string(i) + "]";
                                  m.trucksParam1.push_back(TruckParam::FromJson(v[i], ctx));
                                }
                                ctx.field = field;
                              })
                      .Field("sparklePrefab", &TrucksManager::sparklePrefab);

}  // namespace

std::string TrucksManager::UnlockedKey(int id) { return kPrefsVehicleUnlocked + std::to_string(id); }
std::string TrucksManager::TimeKey(int id) { return kPrefsTimeToUnlock + std::to_string(id); }

int TrucksManager::CurrentVehicleID() const {
  return shared.currentVehicle.Get(engine::World::Current().prefs(), 0);
}

// Store and shared copy have to change together: CurrTruckParam goes by the copy,
// GetCurrVehiclePref by the store.
void TrucksManager::SetCurrentVehicleID(int id) {
  engine::World::Current().prefs().SetInt(kPrefsCurrentVehicle, id);
  shared.currentVehicleID = id;
}

int TrucksManager::UnlockedCarsAmount() const {
  // The default of 1 stands for truck 0, which Awake unlocks.
  return shared.unlockedCarsAmount.Get(engine::World::Current().prefs(), 1);
}

void TrucksManager::SetUnlockedCarsAmount(int amount) {
  engine::World::Current().prefs().SetInt(kPrefsUnlockedCarsAmount, amount);
}

// Creates the two store slots of an id on first use and keeps them, so that the repeated unlock
// and timer checks need not build the key strings again.
TrucksManager::TruckKeys& TrucksManager::KeysOf(int id) {
  auto it = shared.keys.find(id);
  if (it == shared.keys.end())
    it = shared.keys
             .emplace(id, TruckKeys{engine::PrefSlot<int>(UnlockedKey(id)),
                                    engine::PrefSlot<std::string>(TimeKey(id))})
             .first;
  return it->second;
}

namespace {
// Turns a stored moment into a time point. The text has to be one whole decimal number: "12x", an
// empty text, a negative value or ticks beyond kMaxTicks are logged and count as no timer. The
// mask removes the kind bits, which makes this the inverse of DateTime2Prefs.
TrucksManager::DateTime ParseMoment(bool has, const std::string& text, const std::string& prefsName) {
  if (!has) return TrucksManager::NoTimer();
  std::int64_t binary = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), binary);
  const std::int64_t ticks = binary & TrucksManager::kTicksMask;
  // Bit 63 marks a local-time value, which we never write.
  if (ec != std::errc() || end != text.data() + text.size() || binary < 0 ||
      ticks > TrucksManagerClock::kMaxTicks.count()) {
    Log::Error("TrucksManager: store key '{}' holds '{}', expected the decimal 64-bit UTC moment; no timer",
               prefsName, text);
    return TrucksManager::NoTimer();
  }
  return TrucksManager::DateTime(TrucksManager::TimeSpan(ticks));
}
}  // namespace

bool TrucksManager::IsUnlocked(int id) {
  return KeysOf(id).unlocked.Get(engine::World::Current().prefs(), 0) != 0;
}

// The event goes out only when the truck was still locked, and not for truck 0, which every Awake
// unlocks. The test has to precede the write, or no unlock would look new.
void TrucksManager::UnlockTruck(int id) {
  if (id != 0 && !IsUnlocked(id)) Kordex::SendEvent(kEventTruckUnlocked, {{kParamId, std::to_string(id)}});
  engine::World::Current().prefs().SetInt(UnlockedKey(id), kUnlockedFlag);
}

// Returns the cached record while its id matches the selection, otherwise looks it up and copies
// it into param. The pointer leads to param itself, so a call after a change of selection
// overwrites what an earlier caller holds. While a fallback truck stands in, the ids differ and
// each call searches again.
const TruckParam* TrucksManager::CurrTruckParam() {
  if (param && param->id == shared.currentVehicleID) return &*param;
  const TruckParam* p = SelectedRecord(shared.currentVehicleID);
  if (!p) return nullptr;
  param = *p;
  return &*param;
}

// Prefers the record with the given id, then the one with id 0, then the front of the list; null
// means the list is empty. With records 3, 0 and 5, a selected 9 gives truck 0.
const TruckParam* TrucksManager::SelectedRecord(int id) const {
  const TruckParam* first = nullptr;
  for (const TruckParam& p : trucksParam1) {
    if (p.id == id) return &p;
    if (p.id == 0) first = &p;
  }
  // A stored choice that names no truck (an old save, a hand-edited store) drives truck 0; the
  // stored value stays until the player picks a truck.
  if (!first && !trucksParam1.empty()) first = &trucksParam1.front();
  // One message per component is enough, because an unmatched selection comes through here on each
  // lookup.
  if (!selectionFallbackLogged_) {
    selectionFallbackLogged_ = true;
    if (first) {
      Log::Error("TrucksManager: no truck record with the selected id {}; driving truck {}", id, first->id);
    } else {
      Log::Error("TrucksManager: no truck record with the selected id {} and no truck to fall back on", id);
    }
  }
  return first;
}

// Exact lookup without the fallback of SelectedRecord: an unknown id gives null and is logged
// every time.
const TruckParam* TrucksManager::GetTruckParams(int id) const {
  for (const TruckParam& p : trucksParam1)
    if (p.id == id) return &p;
  Log::Error("TrucksManager: no truck record with id {}", id);
  return nullptr;
}

std::string TrucksManager::VehicleIcon(int id) const {
  const TruckParam* p = GetTruckParams(id);
  return p ? p->icons : std::string();
}

// Reads the selection from the store rather than from param; an empty truck list gives an empty
// reference.
engine::TemplateRef TrucksManager::GetCurrVehiclePref() const {
  const TruckParam* p = SelectedRecord(CurrentVehicleID());
  return p ? p->vehicle : engine::TemplateRef{};
}

std::vector<const TruckParam*> TrucksManager::LockedTrucks() const {
  std::vector<const TruckParam*> out;
  LockedTrucks(out);
  return out;
}

// Fills the caller's vector after clearing it, so its memory can be reused between calls. The
// pointers lead into trucksParam1 and hold only while that list is unchanged.
void TrucksManager::LockedTrucks(std::vector<const TruckParam*>& out) const {
  out.clear();
  for (const TruckParam& p : trucksParam1)
    if (!p.challange && !IsUnlocked(p.id)) out.push_back(&p);
}

int TrucksManager::NextNoChallangeVehiclID() const {
  if (trucksParam1.empty()) {
    Log::Error("TrucksManager: the truck list is empty");
    return 0;
  }
  int first = -1;
  for (std::size_t i = 0; i < trucksParam1.size(); ++i) {
    if (!trucksParam1[i].challange) {
      first = int(i);
      break;
    }
  }
  return trucksParam1[std::size_t(first + 1) % trucksParam1.size()].id;
}

// Over 24 hours the text gains a field for days: 90061 s is one day, hour, minute and second and
// reads "01:01:01:01", while 3661 s reads "01:01:01". A moment 5 s in the past reads "00:00:05".
std::string TrucksManager::FormatTimeToUnlock(TimeSpan span) {
  using std::chrono::duration_cast;
  constexpr TimeSpan kDay = duration_cast<TimeSpan>(std::chrono::days{1});
  constexpr TimeSpan kHour = duration_cast<TimeSpan>(hours{1});
  constexpr TimeSpan kMinute = duration_cast<TimeSpan>(std::chrono::minutes{1});
  constexpr TimeSpan kSecond = duration_cast<TimeSpan>(std::chrono::seconds{1});
  // Whole fields truncate toward zero; the text shows their magnitudes only.
  const bool longForm = span > duration_cast<TimeSpan>(hours{24});
  const std::int64_t t = std::llabs(span.count());
  const long long d = t / kDay.count();
  const int h = int(t / kHour.count() % 24);
  const int m = int(t / kMinute.count() % 60);
  const int s = int(t / kSecond.count() % 60);
  char buf[40];
  if (longForm)
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d:%02d", d, h, m, s);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  return buf;
}

std::string TrucksManager::GetTimeToUnlock(int id) const {
  return FormatTimeToUnlock(UnlockMoment(id) - TrucksManagerClock::now());
}

TrucksManager::DateTime TrucksManager::UnlockMoment(int id) { return StoredUnlockMoment(id); }

bool TrucksManager::IsTimeLockedCar() const {
  for (int id = 0; id < shared.availableCars; ++id)
    if (!IsUnlocked(id)) return true;
  return false;
}

// Takes the lowest locked id, because SetTimesToUnlock gives higher ids later moments. The result
// is negative once that moment has passed. With no timed truck locked it is a fixed 100000 s, so
// ask IsTimeLockedCar first to tell the cases apart.
TrucksManager::TimeSpan TrucksManager::TimeToUnlockFirstCar() const {
  for (int id = 0; id < shared.availableCars; ++id)
    if (!IsUnlocked(id)) return StoredUnlockMoment(id) - TrucksManagerClock::now();
  return std::chrono::duration_cast<TimeSpan>(std::chrono::seconds{100000});
}

// NoTimer lies in the year 3000, so the test for years after 2500 catches a missing entry and an
// unreadable one alike. The moments are kHoursPerTruck apart by id: at a spacing of 24 hours,
// truck 2 would fall due 48 hours after this call.
void TrucksManager::SetTimesToUnlock() {
  const DateTime now = TrucksManagerClock::now();
  for (int id = 0; id < shared.availableCars; ++id) {
    if (IsUnlocked(id)) continue;
    // Only a missing timer is set, so the first launch fixes every unlock moment.
    if (TrucksManagerClock::Year(StoredUnlockMoment(id)) > 2500)
      DateTime2Prefs(now + hours{kHoursPerTruck * id}, TimeKey(id));
  }
}

TrucksManager::DateTime TrucksManager::NoTimer() { return TrucksManagerClock::FromCivil(3000, 1, 1); }

TrucksManager::DateTime TrucksManager::Prefs2DateTime(const std::string& prefsName) {
  engine::Prefs& prefs = engine::World::Current().prefs();
  const bool has = prefs.HasKey(prefsName);
  return ParseMoment(has, has ? prefs.GetString(prefsName, "") : std::string(), prefsName);
}

// Reads like Prefs2DateTime, but through the cached slot of the id.
TrucksManager::DateTime TrucksManager::StoredUnlockMoment(int id) {
  engine::Prefs& prefs = engine::World::Current().prefs();
  engine::PrefSlot<std::string>& slot = KeysOf(id).unlockTime;
  return ParseMoment(slot.Has(prefs), slot.Get(prefs, ""), slot.key());  // "" when missing
}

void TrucksManager::DateTime2Prefs(DateTime time, const std::string& prefsName) {
  // The mask keeps the tick count out of the kind bits before the UTC mark is added; ParseMoment
  // strips the mark again.
  const std::int64_t binary = (time.time_since_epoch().count() & kTicksMask) | kUtcKindBit;
  engine::World::Current().prefs().SetString(prefsName, std::to_string(binary));
}

void TrucksManager::Awake() {
  if (!trucksParam1.empty()) param = trucksParam1.front();
  // CurrTruckParam compares with this copy, so it is loaded before ins_ makes the component
  // reachable.
  shared.currentVehicleID = CurrentVehicleID();
  ins_ = this;
  UnlockTruck(0);  // truck 0 is always there
  if (UnlockedCarsAmount() > 1) UnlockTruck(1);
  // Follows the unlocks above, since a truck that is already unlocked must not be given a timer.
  SetTimesToUnlock();
}

void TrucksManager::Start() { PropReward::KeepSparkles(sparklePrefab); }

void TrucksManager::Update() {
  // Unlocks wait until the run is over; the check after it makes them up.
  if (GameManager::shared.GameStared) return;
  // Time during a run is not counted; outside it the timers are looked at once per kCheckInterval
  // instead of on each frame.
  interval += engine::Time::deltaTime();
  if (interval < kCheckInterval) return;
  interval = 0;
  CheckTimers();
}

void TrucksManager::CheckTimers() {
  // Once the count covers all timed trucks, no timer has to be read.
  if (UnlockedCarsAmount() >= shared.availableCars) return;
  const DateTime now = TrucksManagerClock::now();
  // Several trucks can fall due in one pass, for instance after a long absence. Each is unlocked
  // and counted, and unlockedTruckID ends up as the highest of them.
  for (int id = 0; id < shared.availableCars; ++id) {
    if (IsUnlocked(id)) continue;
    timeSpan = StoredUnlockMoment(id) - now;
    // Only a moment strictly in the past unlocks; one that equals now waits for the next check.
    if (timeSpan >= TimeSpan::zero()) continue;
    unlockedTruckID = id;
    UnlockTruck(id);
    SetUnlockedCarsAmount(UnlockedCarsAmount() + 1);
    NewCarUI::shared.showChangeCar = true;
  }
}

}  // namespace game
