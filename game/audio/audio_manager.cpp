/*
 * Plays the game's one-shot sounds and ambience loops through sources wired up in the scene. Awake
 * applies the stored sound setting, and the first instance gathers the sources under each
 * container into lists and is kept across scene loads. Sound then checks the setting and plays a
 * single source, a random list entry or the next one in turn. Coins and landings are also spaced
 * out in real time, so a burst of events does not become a burst of sounds.
 */
#include "game/audio/audio_manager.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/static_state.h"
#include "game/audio/vibration.h"

namespace game {

using engine::AudioSource;
using SourceList = std::vector<engine::Ref<AudioSource>>;

// Befriended by AudioManager so that the private ins_ can be registered for reset together with
// the shared state.
struct AudioManagerStatics {
  static bool Register() { return engine::StaticState::Register(AudioManager::shared, AudioManager::ins_); }
};

namespace {

const bool kReset = AudioManagerStatics::Register();

const auto kReg = engine::ComponentType<AudioManager>("AudioManager")
                      .Field("boxCollisionContainer", &AudioManager::boxCollisionContainer)
                      .Field("barrierCollisionContainer", &AudioManager::barrierCollisionContainer)
                      .Field("carCollisionContainer", &AudioManager::carCollisionContainer)
                      .Field("cementCollisionContainer", &AudioManager::cementCollisionContainer)
                      .Field("hayCollisionContainer", &AudioManager::hayCollisionContainer)
                      .Field("coinsParent", &AudioManager::coinsParent)
                      .Field("chickensContainer", &AudioManager::chickensContainer)
                      .Field("landingContainer", &AudioManager::landingContainer)
                      .Field("click", &AudioManager::click)
                      .Field("upgradeEngine", &AudioManager::upgradeEngine)
                      .Field("upgradeFuel", &AudioManager::upgradeFuel)
                      .Field("upgradeMorecoins", &AudioManager::upgradeMorecoins)
                      .Field("truckLvlCompleted", &AudioManager::truckLvlCompleted)
                      .Field("bestRercord", &AudioManager::bestRercord)
                      .Field("horn", &AudioManager::horn)
                      .Field("horn2", &AudioManager::horn2)
                      .Field("countrySideLoop", &AudioManager::countrySideLoop)
                      .Field("cityLoop", &AudioManager::cityLoop)
                      .Field("winterLoop", &AudioManager::winterLoop)
                      .Field("desertLoop", &AudioManager::desertLoop)
                      .Field("mountainLoop", &AudioManager::mountainLoop)
                      .Field("seaLoop", &AudioManager::seaLoop)
                      .Field("fireWorksLoop", &AudioManager::fireWorksLoop);

SourceList SourcesUnder(const engine::Ref<engine::GameObject>& container) {
  SourceList out;
  // A container that is not assigned gives an empty list, which the play methods treat as nothing
  // to play.
  if (!container) return out;
  for (AudioSource* s : container->GetComponentsInChildren<AudioSource>(true)) out.emplace_back(s);
  return out;
}

}  // namespace

// With nothing stored the default of 5 is above 0, so sound starts out on.
bool AudioManager::SoundsOn() { return shared.soundsOnKey.Get(engine::World::Current().prefs(), 5) > 0; }

void AudioManager::SetSoundsOn(bool value) {
  // The stored value, the shared copy and the listener change together here. Writing the
  // preference elsewhere would leave the listener in its old state.
  engine::World::Current().prefs().SetInt(kPrefsSoundsOn, value ? 5 : 0);
  shared.soundsOn = value;
  engine::AudioListener::SetPause(!value);
}

void AudioManager::Awake() {
  // Writes the setting back as read, which brings the listener and the shared copy in line with
  // the stored value. This happens for a duplicate too.
  SetSoundsOn(SoundsOn());
  Vibration::VibrationOn();  // the setting's first read, here rather than in the frame of a hit
  // ins_ directly: Ins() would find this very object in the scene.
  if (ins_) {
    // The duplicate leaves before collecting sources or replacing ins_, and Start removes it.
    duplicate_ = true;
    return;
  }
  CollectSources();
  engine::DontDestroyOnLoad(&gameObject());
  ins_ = this;
}

void AudioManager::Start() {
  if (duplicate_) engine::Destroy(&gameObject());
}

void AudioManager::CollectSources() {
  boxCollisionsList = SourcesUnder(boxCollisionContainer);
  barrierCollisionList = SourcesUnder(barrierCollisionContainer);
  carCollisionList = SourcesUnder(carCollisionContainer);
  cementCollisionList = SourcesUnder(cementCollisionContainer);
  hayCollisionList = SourcesUnder(hayCollisionContainer);
  coinsList = SourcesUnder(coinsParent);
  chickenList = SourcesUnder(chickensContainer);
  landingList = SourcesUnder(landingContainer);
}

void AudioManager::Play(AudioSource* source) {
  if (!source) return;
  audio = source;
  source->Play();
}

void AudioManager::PlayRandom(const SourceList& list) {
  if (list.empty()) return;
  // Relies on the integer Range excluding its upper bound, since an index equal to the list size
  // would be out of bounds.
  Play(list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].get());
}

AudioSource* AudioManager::InTurn(const SourceList& list, int& counter) {
  if (list.empty()) return nullptr;
  // The counter keeps growing and the remainder wraps it: with three sources, counts 0, 1, 2, 3
  // pick entries 0, 1, 2, 0. An empty list has to return earlier, as the remainder by zero is
  // undefined.
  AudioSource* s = list[static_cast<std::size_t>(counter) % list.size()].get();
  ++counter;
  return s;
}

void AudioManager::PlayCoin() {
  const float now = engine::Time::realtimeSinceStartup();
  if (coinsList.empty() || now <= coinInter) return;
  // A random gap follows each accepted coin. If one comes at 10.00 s and draws 0.10, coins up to
  // and including 10.10 s are dropped rather than queued.
  coinInter = now + engine::Random::Range(kCoinMinGap, kCoinMaxGap);
  // Advances before use, so with several sources the first coin plays entry 1, and entry 0 comes
  // after the wrap.
  coinsCounter = (coinsCounter + 1) % static_cast<int>(coinsList.size());
  if (AudioSource* s = coinsList[static_cast<std::size_t>(coinsCounter)].get()) {
    s->volume = kCoinVolume;
    Play(s);
  }
}

void AudioManager::Sound(Sounds sound, float vol) {
  // Leaving here while sound is off also keeps the turn counters and the coin gap from moving.
  if (!SoundsOn()) return;
  switch (sound) {
    case Sounds::click:
      Play(click.get());
      break;
    case Sounds::upgradeEngine:
      Play(upgradeEngine.get());
      break;
    case Sounds::upgradeFuel:
      Play(upgradeFuel.get());
      break;
    case Sounds::upgradeMorecoins:
      Play(upgradeMorecoins.get());
      break;
    case Sounds::boxCollision:
      PlayRandom(boxCollisionsList);
      break;
    case Sounds::barrierCollision:
      PlayRandom(barrierCollisionList);
      break;
    case Sounds::carCollision:
      // Sources take turns, so quick successive hits can overlap instead of restarting one source.
      // The volume is set on each hit, overriding what the source had.
      if (AudioSource* s = InTurn(carCollisionList, carCounter)) {
        s->volume = 0.2f;
        Play(s);
      }
      break;
    case Sounds::cementCollision:
      PlayRandom(cementCollisionList);
      break;
    case Sounds::truckLvlCompleted:
      Play(truckLvlCompleted.get());
      break;
    case Sounds::hayCollision:
      if (AudioSource* s = InTurn(hayCollisionList, hayCounter)) {
        s->pitch = 0.9f;
        s->volume = 0.5f;
        Play(s);
      }
      break;
    case Sounds::coin:
      PlayCoin();
      break;
    case Sounds::bestRecord:
      Play(bestRercord.get());
      break;
    case Sounds::fireWorks:
      Play(fireWorksLoop.get());
      break;
    case Sounds::chicken:
      PlayRandom(chickenList);
      break;
    case Sounds::horn:
      if (horn) {
        horn->volume = vol;
        Play(horn.get());
      }
      break;
    case Sounds::horn2:
      if (horn2) {
        horn2->volume = vol;
        Play(horn2.get());
      }
      break;
    // Loops start from LoadAmbienceLevelLoop, landings from VehicleLanding; slip has no sound.
    case Sounds::countrySideLoop:
    case Sounds::cityLoop:
    case Sounds::slip:
    case Sounds::seaLoop:
    case Sounds::landing:
      break;
  }
}

void AudioManager::LoadAmbienceLevelLoop(int level) {
  // With sound off this returns before stopping anything, so the loops stay as they were and no
  // new one is chosen.
  if (!SoundsOn()) return;
  // The array order is the mapping from ambience index to loop, so the first six entries must keep
  // their places.
  engine::Ref<AudioSource>* loops[] = {&countrySideLoop, &cityLoop, &winterLoop,   &desertLoop,
                                       &mountainLoop,    &seaLoop,  &fireWorksLoop};
  // All loops are stopped first, fireworks included, so that a level change never leaves two
  // playing. An index outside 0 to 5 therefore ends in silence.
  for (auto* loop : loops)
    if (*loop) (*loop)->Stop();
  // The first six follow the ambience index; fireworks are never a level's ambience.
  if (level >= 0 && level < 6)
    if (AudioSource* s = loops[level]->get()) s->Play();
}

void AudioManager::VehicleLanding(bool front) {
  const float now = engine::Time::realtimeSinceStartup();
  // A reference to the deadline of the wheel pair concerned, so a front landing does not silence a
  // rear one. If the front lands at 20.0 s, its next sound must come after 21.0 s, while the rear
  // may sound at 20.1 s.
  float& next = front ? landing1 : landing2;
  if (now <= next) return;
  next = now + kLandingGap;
  if (landingList.empty()) return;
  AudioSource* s =
      landingList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(landingList.size())))]
          .get();
  if (!s) return;
  // A new pitch for each landing keeps repeats of the same source from sounding identical.
  s->pitch = engine::Random::Range(1.0f, 1.2f);
  s->volume = kLandingVolume;
  aud = s;
  s->Play();
}

}  // namespace game
