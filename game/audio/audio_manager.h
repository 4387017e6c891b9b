#pragma once
// Every one-shot sound and ambience loop of the game, picked from a fixed table. One instance
// lives for the whole process: the first one keeps itself across scene loads and any later copy
// (the main scene reloads with every run) removes itself. Sound off pauses the listener, which
// silences everything at once, including what is already playing.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/store/pref_slot.h"

namespace game {

class AudioManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(AudioManager)

  enum class Sounds {
    click = 0,
    upgradeEngine = 1,
    upgradeFuel = 2,
    upgradeMorecoins = 3,
    boxCollision = 4,
    barrierCollision = 5,
    carCollision = 6,
    cementCollision = 7,
    countrySideLoop = 8,
    cityLoop = 9,
    truckLvlCompleted = 10,
    hayCollision = 11,
    coin = 12,
    bestRecord = 13,
    fireWorks = 14,
    chicken = 15,
    horn = 16,
    slip = 17,
    horn2 = 18,
    seaLoop = 19,
    landing = 20,
  };

  static constexpr const char* kPrefsSoundsOn = "SoundsOn";

  // Copy of the stored setting.
  // Class-wide state, reset for every new World.
  struct Shared {
    bool soundsOn = true;
    engine::PrefSlot<int> soundsOnKey{kPrefsSoundsOn};  // read by every sound played
  };
  static Shared shared;

  // Collections: every source under each container, in hierarchy order.
  engine::Ref<engine::GameObject> boxCollisionContainer;
  engine::Ref<engine::GameObject> barrierCollisionContainer;
  engine::Ref<engine::GameObject> carCollisionContainer;
  engine::Ref<engine::GameObject> cementCollisionContainer;
  engine::Ref<engine::GameObject> hayCollisionContainer;
  engine::Ref<engine::GameObject> coinsParent;
  engine::Ref<engine::GameObject> chickensContainer;
  engine::Ref<engine::GameObject> landingContainer;
  std::vector<engine::Ref<engine::AudioSource>> boxCollisionsList;
  std::vector<engine::Ref<engine::AudioSource>> barrierCollisionList;
  std::vector<engine::Ref<engine::AudioSource>> carCollisionList;
  std::vector<engine::Ref<engine::AudioSource>> cementCollisionList;
  std::vector<engine::Ref<engine::AudioSource>> hayCollisionList;
  std::vector<engine::Ref<engine::AudioSource>> coinsList;
  std::vector<engine::Ref<engine::AudioSource>> chickenList;
  std::vector<engine::Ref<engine::AudioSource>> landingList;

  // Single sounds.
  engine::Ref<engine::AudioSource> click;
  engine::Ref<engine::AudioSource> upgradeEngine;
  engine::Ref<engine::AudioSource> upgradeFuel;
  engine::Ref<engine::AudioSource> upgradeMorecoins;
  engine::Ref<engine::AudioSource> truckLvlCompleted;
  engine::Ref<engine::AudioSource> bestRercord;
  engine::Ref<engine::AudioSource> horn;
  engine::Ref<engine::AudioSource> horn2;

  // Ambience loops.
  engine::Ref<engine::AudioSource> countrySideLoop;
  engine::Ref<engine::AudioSource> cityLoop;
  engine::Ref<engine::AudioSource> winterLoop;
  engine::Ref<engine::AudioSource> desertLoop;
  engine::Ref<engine::AudioSource> mountainLoop;
  engine::Ref<engine::AudioSource> seaLoop;
  engine::Ref<engine::AudioSource> fireWorksLoop;

  static AudioManager* Ins() { return engine::InstanceOf(ins_); }

  // On when the stored value is above 0. Setting it also pauses or resumes the listener.
  static bool SoundsOn();
  static void SetSoundsOn(bool value);

  // Only the horns use vol.
  void Sound(Sounds sound, float vol = 1);
  // Ambience index of the level: 0 country side, 1 city, 2 winter, 3 desert, 4 mountain, 5 sea.
  void LoadAmbienceLevelLoop(int level);
  // A wheel pair touched down. Each pair has its own one-second pause between sounds.
  void VehicleLanding(bool front);

  void Awake() override;
  void Start() override;

 private:
  static constexpr float kCoinVolume = 0.6f;
  static constexpr float kCoinMinGap = 0.06f;  // s of real time
  static constexpr float kCoinMaxGap = 0.13f;
  static constexpr float kLandingGap = 1;  // s of real time per wheel pair
  static constexpr float kLandingVolume = 0.3f;

  void CollectSources();
  void PlayRandom(const std::vector<engine::Ref<engine::AudioSource>>& list);
  engine::AudioSource* InTurn(const std::vector<engine::Ref<engine::AudioSource>>& list, int& counter);
  void Play(engine::AudioSource* source);
  void PlayCoin();

  int hayCounter = 0;
  int carCounter = 0;
  int coinsCounter = 0;
  float coinInter = 0;
  float landing1 = 0;
  float landing2 = 0;
  engine::Ref<engine::AudioSource> audio;
  engine::Ref<engine::AudioSource> aud;
  bool duplicate_ = false;

  static inline engine::Ref<AudioManager> ins_;
  friend struct AudioManagerStatics;
};
inline AudioManager::Shared AudioManager::shared;

}  // namespace game
