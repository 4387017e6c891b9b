// The shipped level catalogue: every record's scene loads and plays, the records are in order and
// unique, the worlds are full and each has its strip on the progress map, and each warning sign
// matches what its level holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/level.h"
#include "game/run/level_load_error.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"

using namespace game;
using nlohmann::json;

namespace {

// Built from a path set at compile time, so the tests read the source tree's own files. The
// trailing slash matters: callers append relative names directly.
const std::string kContent = std::string(TORBAKK_SOURCE_DIR) + "/content/";

// Returns the records by value, so they can outlive the world they were read in.
std::vector<LevesParameters> Records() { return LevelsManager::LoadCatalogue("catalogue"); }

json Description(const std::string& name) {
  return engine::SceneBuilder::ReadFile(kContent + "levels/descriptions/" + name + ".json");
}

// Walks the records in list order, collecting names, ids and counts per world; a set that ends up
// smaller than the list means a duplicate. The lower limit of 36 fits the last check, since seven
// worlds of five already need 35 records.
TEST(Catalogue, RecordsAreSortedUniqueAndEveryWorldIsFullAndTogether) {
  engine::World w;
  const auto levels = Records();
  ASSERT_GE(levels.size(), 36u);
  std::set<std::string> names;
  std::set<int> ids;
  std::map<LevelType, int> perWorld;
  std::set<LevelType> closed;  // worlds whose run of records has ended
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevesParameters& l = levels[i];
    SCOPED_TRACE(l.name);
    names.insert(l.name);
    ids.insert(l.id);
    ++perWorld[l.type];
    if (i > 0) {
      EXPECT_LT(levels[i - 1].order, l.order) << "listed in play order";
      // Difficulty may drop by at most 3 between neighbours: 10 followed by 7 passes, 10 followed
      // by 6 fails.
      EXPECT_LE(levels[i - 1].difficulty, l.difficulty + 3) << "no sudden drop in difficulty";
      // Closing the previous world before the check below is what catches a world that returns.
      // For countryside, city, countryside, the third record finds countryside already closed.
      if (levels[i - 1].type != l.type) closed.insert(levels[i - 1].type);
    }
    EXPECT_FALSE(closed.count(l.type)) << "the records of a world are consecutive";
    EXPECT_EQ(l.lvl, static_cast<int>(i)) << "the world screen plays the record's own index";
    EXPECT_FALSE(l.bestTime.empty());
    for (float t : l.bestTime) EXPECT_GT(t, 5);
    EXPECT_FALSE(l.descripton.empty());
    // Indexed by the numeric value of LevelType, so the order here must follow the enum. A new
    // world also needs a higher bound below, an entry in the list that ends this test and a higher
    // strip count.
    static const char* kWorlds[] = {"countryside", "city", "winter", "mountain", "desert", "sea", "highway"};
    ASSERT_LE(static_cast<int>(l.type), 6);
    EXPECT_EQ(Description(l.name).value("world", ""), kWorlds[static_cast<int>(l.type)])
        << "the scene is built with the record's world";
  }
  EXPECT_EQ(names.size(), levels.size());
  EXPECT_EQ(ids.size(), levels.size());
  for (LevelType t : {LevelType::countryside, LevelType::city, LevelType::winter, LevelType::mountain,
                      LevelType::desert, LevelType::sea, LevelType::highway})
    EXPECT_GE(perWorld[t], 5) << static_cast<int>(t);
}

TEST(Catalogue, EveryRecordLoadsItsSceneWithARoadAndAFinish) {
  std::vector<LevesParameters> levels;
  {
    engine::World w;
    levels = Records();
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].name);
    engine::World w;
    // Tutorial state and level index are both set before the load, because the Game scene picks
    // the level scene to open from them. Marking the tutorial as finished keeps it from choosing a
    // tutorial scene.
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(TutorialSteps::End));
    Upgrades::SetLevel(static_cast<int>(i));
    engine::SceneManager::LoadScene("Game");
    w.Step(1.0 / 60);
    w.Step(1.0 / 60);
    EXPECT_EQ(LevelLoadError::Current(), nullptr);
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name(), levels[i].name);
    Level* level = Level::Ins();
    ASSERT_NE(level, nullptr);
    EXPECT_GT(level->spline.length, 300);
    EXPECT_GT(level->endP, level->startP);
    EXPECT_LT(level->endP, 1);
    EXPECT_NE(Finish::Ins(), nullptr);
  }
}

TEST(Catalogue, EveryWorldHasItsStripOnTheProgressMap) {
  engine::World w;
  const auto levels = Records();
  const json scene = engine::SceneBuilder::ReadFile(kContent + "scenes/Game.json");
  std::vector<json> strips;
  // A std::function is needed because the lambda calls itself. An inactive object's own strip is
  // skipped, but its children are still visited.
  std::function<void(const json&)> walk = [&](const json& o) {
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", "") == "ProgressLevel" && o.value("active", true)) strips.push_back(c);
    for (const json& ch : o.value("children", json::array())) walk(ch);
  };
  for (const json& o : scene["objects"]) walk(o);
  // One strip per run of records of a world, covering the catalogue in order.
  int next = 0;
  // Here next is the first index not covered yet. If a strip runs from 0 to 5, the following one
  // must start at 6, so gaps and overlaps both fail.
  for (const json& s : strips) {
    EXPECT_EQ(s["first"].get<int>(), next);
    const int last = s["last"].get<int>();
    for (int i = next; i <= last; ++i) EXPECT_EQ(levels[static_cast<std::size_t>(i)].type, levels[next].type);
    next = last + 1;
  }
  EXPECT_EQ(next, static_cast<int>(levels.size())) << "the last world has its strip too";
  EXPECT_EQ(strips.size(), 7u);
}

// What a level holds, from its description.
struct Holds {
  int chasms = 0, bridges = 0, jumps = 0;
  // steepestDescent is the most negative hill height, not a slope, while steepestClimb is height
  // divided by length. Both stay 0 when the level has no such hill.
  float steepestDescent = 0, biggestClimb = 0, steepestClimb = 0, sharpestCurve = 0;
};

// Reduces the feature list to counts and extremes; feature types without a branch here are
// ignored.
Holds Contents(const json& d) {
  Holds h;
  for (const json& f : d["features"]) {
    const std::string t = f["type"];
    h.chasms += t == "chasm";
    h.bridges += t == "bridge";
    h.jumps += t == "jump";
    if (t == "hill") {
      const float height = f["height"], length = f["length"];
      h.steepestDescent = std::min(h.steepestDescent, height);
      h.biggestClimb = std::max(h.biggestClimb, height);
      h.steepestClimb = std::max(h.steepestClimb, height / length);
    }
    if (t == "curve") h.sharpestCurve = std::max(h.sharpestCurve, std::abs(f["angle"].get<float>()));
  }
  return h;
}

TEST(Catalogue, WarningSignsMatchWhatTheLevelHolds) {
  engine::World w;
  for (const LevesParameters& l : Records()) {
    SCOPED_TRACE(l.name);
    const Holds h = Contents(Description(l.name));
    switch (l.attention) {
      case AttentionEnum::scull:
        EXPECT_GE(h.chasms, 2);
        break;
      case AttentionEnum::fall:
        EXPECT_EQ(h.chasms, 1);
        break;
      case AttentionEnum::bridge:
        EXPECT_GE(h.bridges, 1);
        break;
      case AttentionEnum::downfall:
        EXPECT_LE(h.steepestDescent, -14);
        break;
      case AttentionEnum::uphill:
        // Either measure is enough: a hill 10 high over 80 long passes with 0.125 although it is
        // below 18.
        EXPECT_TRUE(h.biggestClimb >= 18 || h.steepestClimb >= 0.12f);
        break;
      case AttentionEnum::warning:
        EXPECT_TRUE(h.jumps > 0 || h.sharpestCurve >= 40);
        break;
      case AttentionEnum::None:
        EXPECT_EQ(h.chasms + h.bridges + h.jumps, 0);
        break;
      default:
        ADD_FAILURE() << "a sign for traffic or road works on a level without them";
        break;
    }
    // The strongest hazard gets the sign.
    if (h.chasms > 0) {
      // Chasms outrank bridges. Together with the switch above, a level with one chasm and a
      // bridge must show fall, and with two chasms scull.
      EXPECT_TRUE(l.attention == AttentionEnum::fall || l.attention == AttentionEnum::scull);
    } else if (h.bridges > 0) {
      EXPECT_EQ(l.attention, AttentionEnum::bridge);
    }
  }
}

}  // namespace
