/*
 * Drives the sound manager through its public requests and reads the result from its audio
 * sources: which one started, at what volume and pitch, and how often. Most tests use a fixture
 * that loads a main scene holding only the manager; two load it themselves because they need
 * control over what happens before or after. JustStarted and PlayingCount turn a collection's
 * state into an index or a count. Because JustStarted recognises a source by its time still being
 * zero, it has to be called after a request and before the next step.
 */
#include "game/audio/audio_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "tests/game/audio/audio_scenes.h"
#include "tests/support/recorder.h"

using game::AudioManager;
using Sounds = game::AudioManager::Sounds;
using engine::AudioSource;
using testsupport::Frames;

namespace {

using SourceList = std::vector<engine::Ref<AudioSource>>;

// Loads a main scene that holds only the sound manager.
AudioManager& LoadManager(engine::World& w) {
  // Registered under the main scene's name, so a test can load "Game" again later and bring in a
  // second manager.
  engine::SceneManager::RegisterScene(
      "Game", {{"objects", audiotest::json::array({audiotest::AudioManagerObject()})}});
  engine::SceneManager::LoadScene("Game");
  w.Step(1.0 / 60);
  AudioManager* m = AudioManager::Ins();
  EXPECT_NE(m, nullptr);
  return *m;
}

// The source of a list that started in this frame (it has not advanced yet), or -1.
int JustStarted(const SourceList& list) {
  // A source that began in an earlier frame is still playing but has a time above zero, so it is
  // not reported. Two fresh sources in one list fail the test, which is why callers step the world
  // between requests that each start one.
  int found = -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->isPlaying() && list[i]->time() == 0.0f) {
      EXPECT_EQ(found, -1) << "two sources started at once";
      found = static_cast<int>(i);
    }
  return found;
}

int PlayingCount(const SourceList& list) {
  int n = 0;
  for (auto& s : list) n += s->isPlaying() ? 1 : 0;
  return n;
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // The world must stay declared before the manager: members are initialised in this order, and
  // LoadManager needs a finished world.
  engine::World w;
  AudioManager& m = LoadManager(w);
  // Counts every start the backend has seen, including those of earlier steps, so tests compare
  // two readings. The cast relies on the world running on the null backend.
  int Started() { return static_cast<engine::NullAudioBackend&>(w.Get<engine::Audio>().backend()).started; }
  // The order matters: the index of a loop is the level number that selects it in the ambience
  // test. The fireworks loop at index 6 belongs to no level.
  SourceList Loops() {
    return {m.countrySideLoop, m.cityLoop, m.winterLoop,   m.desertLoop,
            m.mountainLoop,    m.seaLoop,  m.fireWorksLoop};
  }
};

TEST_F(AudioManagerTest, CollectionsHoldTheirContainersSourcesInOrder) {
  // Fatal on a wrong size, because the lines below index up to the third entry.
  for (const SourceList* list :
       {&m.boxCollisionsList, &m.barrierCollisionList, &m.carCollisionList, &m.cementCollisionList,
        &m.hayCollisionList, &m.coinsList, &m.chickenList, &m.landingList})
    ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(m.carCollisionList[0]->clip, "car_collision_1");
  EXPECT_EQ(m.carCollisionList[2]->clip, "car_collision_3");
}

TEST_F(AudioManagerTest, SoundOffSilencesRequestsAndPausesTheListenerUntilTurnedOn) {
  // The flag is stored as 0 for off and 5 for on. Reading it back with a default of -1 tells a
  // stored 0 from a key that was never written.
  AudioManager::SetSoundsOn(false);
  EXPECT_EQ(w.prefs().GetInt("SoundsOn", -1), 0);
  EXPECT_TRUE(engine::AudioListener::pause());
  m.Sound(Sounds::click);
  m.Sound(Sounds::coin);
  m.LoadAmbienceLevelLoop(0);
  EXPECT_FALSE(m.click->isPlaying());
  EXPECT_EQ(PlayingCount(m.coinsList), 0);
  EXPECT_EQ(PlayingCount(Loops()), 0);

  AudioManager::SetSoundsOn(true);
  EXPECT_EQ(w.prefs().GetInt("SoundsOn", -1), 5);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_EQ(PlayingCount(Loops()), 0) << "ambience waits for the next level start";
  m.LoadAmbienceLevelLoop(1);
  EXPECT_TRUE(m.cityLoop->isPlaying());
}

TEST(AudioManagerSetting, StoredSoundOffPausesTheListenerAtStartUp) {
  engine::World w;
  // Has to be written before the manager loads, since the setting is applied at start-up. The
  // fixture would load the manager too early for this.
  w.prefs().SetInt("SoundsOn", 0);
  LoadManager(w);
  EXPECT_TRUE(engine::AudioListener::pause());
  EXPECT_FALSE(AudioManager::shared.soundsOn);
}

TEST_F(AudioManagerTest, AmbiencePlaysOnlyTheLevelsLoop) {
  const std::vector<std::pair<int, int>> cases{{0, 0}, {1, 1}, {2, 2},  {3, 3},
                                               {4, 4}, {5, 5}, {6, -1}, {-1, -1}};
  const SourceList loops = Loops();
  for (auto [level, expected] : cases) {
    SCOPED_TRACE(level);
    // Level 2's loop is running before each case, so levels 6 and -1 show that a number without a
    // loop still stops the old one, and level 2 shows that asking for the same loop leaves it
    // playing.
    m.LoadAmbienceLevelLoop(2);  // something to stop first
    m.LoadAmbienceLevelLoop(level);
    for (int i = 0; i < static_cast<int>(loops.size()); ++i)
      EXPECT_EQ(loops[i]->isPlaying(), i == expected) << i;
  }
}

TEST_F(AudioManagerTest, SingleSoundsAndHornVolumes) {
  const std::vector<std::pair<Sounds, engine::Ref<AudioSource>>> cases{
      {Sounds::click, m.click},
      {Sounds::upgradeEngine, m.upgradeEngine},
      {Sounds::upgradeFuel, m.upgradeFuel},
      {Sounds::upgradeMorecoins, m.upgradeMorecoins},
      {Sounds::truckLvlCompleted, m.truckLvlCompleted},
      {Sounds::bestRecord, m.bestRercord},
      {Sounds::fireWorks, m.fireWorksLoop}};
  for (auto& [sound, source] : cases) {
    m.Sound(sound);
    EXPECT_TRUE(source->isPlaying()) << static_cast<int>(sound);
  }
  m.Sound(Sounds::horn2, 0.6f);
  EXPECT_TRUE(m.horn2->isPlaying());
  EXPECT_FLOAT_EQ(m.horn2->volume, 0.6f);
  m.Sound(Sounds::horn, 0.3f);
  EXPECT_FLOAT_EQ(m.horn->volume, 0.3f);

  // Names without an action play nothing.
  const int before = Started();
  for (Sounds s : {Sounds::countrySideLoop, Sounds::cityLoop, Sounds::slip, Sounds::seaLoop, Sounds::landing})
    m.Sound(s);
  EXPECT_EQ(Started(), before);
}

TEST_F(AudioManagerTest, CoinSoundIsRateLimited) {
  // Twenty requests fall in the same frame and only the first gets through.
  for (int i = 0; i < 20; ++i) m.Sound(Sounds::coin);
  EXPECT_EQ(PlayingCount(m.coinsList), 1);
  const int first = JustStarted(m.coinsList);
  EXPECT_EQ(first, 1) << "the counter advances before playing";
  EXPECT_FLOAT_EQ(m.coinsList[1]->volume, 0.6f);

  Frames(w, 3);  // 0.05 s: still inside the shortest gap
  m.Sound(Sounds::coin);
  EXPECT_EQ(JustStarted(m.coinsList), -1);

  // Nine frames, 0.15 s, have now passed since the first coin. Index 2 also shows that refused
  // requests do not move the counter: had all 22 requests counted, the index would be 22 % 3 = 1.
  Frames(w, 6);  // past the longest gap of 0.13 s
  m.Sound(Sounds::coin);
  EXPECT_EQ(JustStarted(m.coinsList), 2);
}

// Cars and hay keep separate counters, as both run through 0, 1, 2 although their requests
// alternate. Unlike the coins they begin at index 0, and a request in each successive frame is
// answered.
TEST_F(AudioManagerTest, CarAndHaySoundsPlayInTurn) {
  std::vector<int> cars, hay;
  for (int i = 0; i < 6; ++i) {
    m.Sound(Sounds::carCollision);
    m.Sound(Sounds::hayCollision);
    cars.push_back(JustStarted(m.carCollisionList));
    hay.push_back(JustStarted(m.hayCollisionList));
    // Moves the started sources past time zero, so that the next JustStarted call sees only the
    // new one.
    w.Step(1.0 / 60);
  }
  EXPECT_EQ(cars, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(hay, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_FLOAT_EQ(m.carCollisionList[0]->volume, 0.2f);
  EXPECT_FLOAT_EQ(m.hayCollisionList[0]->volume, 0.5f);
  EXPECT_FLOAT_EQ(m.hayCollisionList[0]->pitch, 0.9f);
}

TEST_F(AudioManagerTest, ImpactSoundsPickAtRandom) {
  const std::vector<std::pair<Sounds, const SourceList*>> cases{
      {Sounds::chicken, &m.chickenList},
      {Sounds::boxCollision, &m.boxCollisionsList},
      {Sounds::barrierCollision, &m.barrierCollisionList},
      {Sounds::cementCollision, &m.cementCollisionList}};
  for (auto& [sound, list] : cases) {
    SCOPED_TRACE(static_cast<int>(sound));
    std::vector<int> picks;
    for (int i = 0; i < 60; ++i) {
      m.Sound(sound);
      picks.push_back(JustStarted(*list));
      w.Step(1.0 / 60);
    }
    // A refused request would put -1 in the set, so this also proves that each of the 60 requests
    // started a sound. With evenly spread picks, the chance that one of the three sources is
    // missed is about one in ten billion.
    EXPECT_EQ(std::set<int>(picks.begin(), picks.end()), (std::set<int>{0, 1, 2}));
    std::vector<int> inTurn;
    // The sequence 0, 1, 2, 0, ... would also pass the set check, so it is ruled out separately.
    for (int i = 0; i < 60; ++i) inTurn.push_back(i % 3);
    EXPECT_NE(picks, inTurn);
  }
}

TEST_F(AudioManagerTest, LandingSoundsArePacedPerWheelPair) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, bool>> landings;  // seconds from the first, front
    int sounds;
  };
  const std::vector<Case> cases{{"two fronts within a second", {{0, true}, {0.5, true}}, 1},
                                {"front and rear together", {{0, true}, {0, false}}, 2},
                                {"two rears within a second", {{0, false}, {0.9, false}}, 1},
                                {"fronts a second apart", {{0, true}, {1.1, true}}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 90 frames are 1.5 s, longer than the one-second pacing, so each case starts with both wheel
    // pairs free to sound.
    Frames(w, 90);  // clear of any earlier landing
    const int before = Started();
    double at = 0;
    for (auto [t, front] : c.landings) {
      // Steps only the time since the previous landing. Adding 0.5 rounds to the nearest frame
      // before the cast cuts off the fraction: 1.1 s becomes 66 frames.
      Frames(w, static_cast<int>((t - at) * 60 + 0.5));
      at = t;
      m.VehicleLanding(front);
    }
    EXPECT_EQ(Started() - before, c.sounds);
  }
  for (auto& s : m.landingList) {
    if (s->pitch == 1.0f) continue;  // never played
    EXPECT_GE(s->pitch, 1.0f);
    EXPECT_LE(s->pitch, 1.2f);
    EXPECT_FLOAT_EQ(s->volume, 0.3f);
  }
}

TEST(AudioManagerInstance, FirstInstanceSurvivesReloadsAndCopiesRemoveThemselves) {
  engine::World w;
  AudioManager& first = LoadManager(w);
  // Each reload brings another manager from the scene. The two frames after it give the copy time
  // to remove itself before the count is taken.
  for (int reload = 0; reload < 2; ++reload) {
    engine::SceneManager::LoadScene("Game");
    Frames(w, 2);
  }
  EXPECT_EQ(engine::FindObjectsOfType<AudioManager>(true).size(), 1u);
  EXPECT_EQ(AudioManager::Ins(), &first);
  ASSERT_EQ(first.coinsList.size(), 3u);
  // The reference turns false once its source is destroyed, so this fails if the sources stayed
  // behind in the old scene while the manager survived.
  EXPECT_TRUE(first.coinsList[0]) << "its sources moved with it";
  first.Sound(Sounds::click);
  EXPECT_TRUE(first.click->isPlaying());
}

}  // namespace
