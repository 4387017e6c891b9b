// Each world's level gets its own sky and scenery, and no scenery stands on any road.
#include "app/tools/world_scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "app/tools/level_generator.h"
#include "engine/math/math_json.h"

namespace {

using engine::math::Vector3;
using nlohmann::json;

// Generates the same small level once per listed world and inspects the scene JSON, without
// running the game. Named finds objects by name, and Distance measures how far scenery stands from
// the polylines that BuildRoad returns plus those of the scene's lower roads. Skies and models are
// collected across the whole loop, so the checks on variety come after it. A second test looks for
// weather objects and for the rejection of an unknown world.
const char* kWorlds[] = {"countryside", "city", "winter", "mountain", "desert", "sea", "highway"};

json Level(const std::string& world) {
  return {{"name", "T"},
          {"world", world},
          {"seed", 3},
          {"width", 8},
          {"runout", 40},
          {"features",
           {{{"type", "flat"}, {"length", 60}},
            {{"type", "curve"}, {"length", 120}, {"angle", 80}},
            {{"type", "curve"}, {"length", 120}, {"angle", -80}},
            {{"type", "hill"}, {"length", 100}, {"height", 10}},
            {{"type", "bridge"}, {"length", 40}, {"height", 7}},
            {{"type", "jump"}, {"gap", 10}},
            {{"type", "flat"}, {"length", 80}}}}};
}

// Returns a pointer into list, so the list must outlive it. The first match wins, an object
// without a name counts as unnamed, and null means no match.
const json* Named(const json& list, const std::string& name) {
  for (auto& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

Vector3 Pos(const json& o) { return o["transform"]["position"].get<Vector3>(); }

// Horizontal distance from p to the polyline.
float Distance(const std::vector<Vector3>& line, const Vector3& p) {
  // A line with fewer than two points has no segment and leaves this huge value, which passes the
  // clearance check.
  float best = 1e9f;
  for (std::size_t i = 1; i < line.size(); ++i) {
    Vector3 a = line[i - 1], b = line[i];
    Vector3 ab{b.x - a.x, 0, b.z - a.z};
    float len2 = ab.sqrMagnitude();
    // The projection is clamped to the segment's ends, and a zero-length segment uses its start to
    // avoid dividing by zero. From (0, 0) to (10, 0) with p at (13, 4), 130 / 100 clamps to 1 and
    // the distance is 5.
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2, 0.0f, 1.0f) : 0;
    best = std::min(best, std::hypot(a.x + ab.x * t - p.x, a.z + ab.z * t - p.z));
  }
  return best;
}

TEST(WorldScenery, EveryWorldHasItsOwnSkyAndScenerySetBesideTheRoadNeverOnIt) {
  std::set<std::string> skies, models;
  for (const char* world : kWorlds) {
    json d = Level(world);
    json scene = app::GenerateLevelScene(d);
    app::GeneratedRoad road = app::BuildRoad(d);
    const json& objects = scene["objects"];

    const json* env = Named(objects, "Environment");
    ASSERT_NE(env, nullptr) << world;
    EXPECT_EQ((*env)["components"][0]["type"], "RenderEnvironment");
    // Both colour settings form one key, so worlds may share one of them but not the pair.
    skies.insert((*env)["components"][0]["skyTopColor"].dump() + (*env)["components"][0]["horizon"].dump());

    const json* scenery = Named(objects, "Scenery");
    ASSERT_NE(scenery, nullptr) << world;
    const json* filler = Named((*scenery)["children"], "filler");
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ((*filler)["components"][0]["type"], "SceneryDensity") << "the optional part thins with quality";
    EXPECT_GT((*filler)["children"].size(), 40u) << world << " looks empty";

    std::vector<std::vector<Vector3>> lines = road.pieces;
    // The prefix match takes in numbered names too; these roads are separate scene objects, and
    // scenery must keep clear of them as well.
    for (auto& o : objects)
      if (o.value("name", "").rfind("lower road", 0) == 0) {
        std::vector<Vector3> l;
        for (auto& p : o["components"][0]["points"]) l.push_back(p.get<Vector3>());
        lines.push_back(l);
      }
    std::set<std::string> own;
    for (const json* group : {filler, Named((*scenery)["children"], "props")})
      for (auto& item : (*group)["children"]) {
        const std::string model = item["components"][0]["model"];
        own.insert(model);
        ASSERT_TRUE(std::filesystem::exists(std::string(TORBAKK_SOURCE_DIR) + "/content/models/" + model))
            << model;
        // 4.5 is half the level's width of 8 plus 0.5. Item positions are used as stored, with no
        // parent transform applied, and height is ignored.
        for (auto& line : lines)
          EXPECT_GT(Distance(line, Pos(item)), 4.5f)
              << world << ": " << item["name"] << " (" << model << ") is on the road";
      }
    models.insert(own.begin(), own.end());
  }
  EXPECT_EQ(skies.size(), std::size(kWorlds)) << "two worlds share a sky";
  EXPECT_GT(models.size(), 25u);
}

TEST(WorldScenery, WeatherFollowsTheCameraInTheWorldsThatHaveIt) {
  struct Case {
    const char* world;
    const char* weather;  // empty: none
  };
  for (Case c : {Case{"winter", "snowfall"}, Case{"desert", "sand haze"}, Case{"sea", "sea spray"},
                 Case{"city", ""}}) {
    json scene = app::GenerateLevelScene(Level(c.world));
    const json* w = *c.weather ? Named(scene["objects"], c.weather) : nullptr;
    if (!*c.weather) {
      // A world without weather must have none of the three effects, not merely lack one.
      for (const char* n : {"snowfall", "sand haze", "sea spray"})
        EXPECT_EQ(Named(scene["objects"], n), nullptr);
      continue;
    }
    ASSERT_NE(w, nullptr) << c.world;
    EXPECT_EQ((*w)["components"][0]["type"], "CameraFollower");
    EXPECT_EQ((*w)["components"][1]["type"], "ParticleSystem");
  }
  EXPECT_THROW(app::WorldEnvironment("moon"), std::invalid_argument);
}

}  // namespace
