/*
 * Exercises scene loading from start to finish: JSON scenes are registered or written to disk,
 * LoadScene is called, a world step follows, and the checks read the resulting objects, the log or
 * the scene manager's last error. A probe component with one field of each kind under test carries
 * the data and writes its Awake and Start calls to a log reached through a global pointer. That
 * pointer has to be set before a probe wakes. The cases cover call order across additive loads,
 * objects kept over a single load, path references in template copies, error texts and rereading a
 * changed file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "tests/support/recorder.h"

using namespace engine;
using nlohmann::json;

namespace {

// Points at the running test's own log. The probe's callbacks dereference it with no null check,
// so a test that loads a probe sets it first.
std::vector<std::string>* gLog = nullptr;

// Its callbacks record when they ran and, for Start, how many scenes were loaded by then, which
// lets one vector comparison check the order of a whole load.
struct LoaderProbe : Component {
  TORBAKK_COMPONENT(LoaderProbe)
  std::string loadBeside;
  Ref<GameObject> target;
  // Typed as a component rather than an object, so the loader has to find the object at the path
  // and then the LoaderProbe on it.
  Ref<LoaderProbe> peer;
  std::vector<Ref<GameObject>> list;
  float speed = 1;
  int count = 0;
  void Awake() override {
    gLog->push_back("Awake " + name());
    // Requests another scene while this one is still waking its objects. An empty loadBeside skips
    // this, which also stops the loaded scene's own probe from loading further.
    if (!loadBeside.empty()) SceneManager::LoadScene(loadBeside, LoadSceneMode::Additive);
  }
  void Start() override {
    gLog->push_back("Start " + name() + " scenes=" + std::to_string(SceneManager::sceneCount()));
  }
};
// The strings given here are the JSON keys of the fields, and together with the type name they
// form the "LoaderProbe.speed" style of name that the error cases look for.
const auto kReg = ComponentType<LoaderProbe>("LoaderProbe")
                      .Field("loadBeside", &LoaderProbe::loadBeside)
                      .Field("target", &LoaderProbe::target)
                      .Field("peer", &LoaderProbe::peer)
                      .Field("list", &LoaderProbe::list)
                      .Field("speed", &LoaderProbe::speed)
                      .Field("count", &LoaderProbe::count);

// Builds one object entry in the scene format. Components and children default to empty arrays
// rather than null, so both keys hold an array when a caller leaves them out.
json Obj(const std::string& name, json components = json::array(), json children = json::array()) {
  return {{"name", name}, {"components", components}, {"children", children}};
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  // Declared before the world, so it is destroyed after it and gLog stays valid while the world is
  // torn down.
  std::vector<std::string> log;
  World w;
};

TEST_F(Scenes, AdditiveLoadFromAwakeIsPresentBeforeAnyStart) {
  SceneManager::RegisterScene(
      "Main", {{"objects", {Obj("main", {{{"type", "LoaderProbe"}, {"loadBeside", "Level"}}})}}});
  SceneManager::RegisterScene("Level", {{"objects", {Obj("level", {{{"type", "LoaderProbe"}}})}}});
  SceneManager::LoadScene("Main");
  w.Step(1.0 / 60);
  // Both Awake calls come before either Start, and both Starts count two scenes: a Start in Main
  // can already find the objects of Level.
  EXPECT_EQ(log, (std::vector<std::string>{"Awake main", "Awake level", "Start main scenes=2",
                                           "Start level scenes=2"}));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");
}

TEST_F(Scenes, SingleLoadKeepsOnlyDontDestroyOnLoadObjects) {
  SceneManager::RegisterScene("A", {{"objects", {Obj("keeper"), Obj("temp")}}});
  SceneManager::LoadScene("A");
  w.Step(1.0 / 60);
  GameObject* keeper = w.FindByPath("keeper");
  ASSERT_NE(keeper, nullptr);
  DontDestroyOnLoad(keeper);
  // Held as a Ref because it must turn false once the object is destroyed; a raw pointer could not
  // show that. The keeper survives, so a raw pointer is enough for it.
  Ref<GameObject> temp = w.FindByPath("temp");
  // Loads the same scene again, so a new "temp" appears at the old path. Only the Ref tells the
  // destroyed object from its replacement.
  SceneManager::LoadScene("A");
  w.Step(1.0 / 60);
  EXPECT_FALSE(temp);
  EXPECT_EQ(keeper->scene(), w.dontDestroyOnLoadScene());
  EXPECT_NE(w.FindByPath("temp"), nullptr);  // the fresh copy
  // The scene holding the kept object is not part of the count.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, ReferencesResolveByPathAndTemplatesRemapIntoTheCopy) {
  // Reference paths start at the template's own root name, "Truck", and not at the place where a
  // copy ends up.
  json truck = Obj("Truck",
                   {{{"type", "LoaderProbe"},
                     {"target", "Truck/Wheel"},
                     {"peer", "Truck/Wheel"},
                     {"list", {"Truck", nullptr, "Truck/Wheel"}}}},
                   json::array({Obj("Wheel", {{{"type", "LoaderProbe"}, {"speed", 2.5}}})}));
  Resources::Register("Test/Truck", truck);
  SceneManager::RegisterScene("S", {{"objects", {Obj("world")}}});
  SceneManager::LoadScene("S");
  w.Step(1.0 / 60);
  GameObject* a = Instantiate(TemplateRef{"Test/Truck"});
  // With two copies alive under the same name, a lookup by path through the world could give both
  // the same wheel. The checks below need each copy to point at its own child.
  GameObject* b = Instantiate(TemplateRef{"Test/Truck"});
  ASSERT_TRUE(a && b);
  auto* pa = a->GetComponent<LoaderProbe>();
  auto* pb = b->GetComponent<LoaderProbe>();
  EXPECT_EQ(pa->target.get(), &a->transform().GetChild(0)->gameObject());
  EXPECT_EQ(pb->target.get(), &b->transform().GetChild(0)->gameObject());
  EXPECT_EQ(pa->peer->speed, 2.5f);
  ASSERT_EQ(pa->list.size(), 3u);
  EXPECT_EQ(pa->list[0].get(), a);
  // A null entry keeps its slot, so the list has three elements and the later ones do not shift.
  EXPECT_FALSE(pa->list[1]);
  auto all = Resources::LoadAll("Test/");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].path, "Test/Truck");
}

TEST_F(Scenes, LoadErrorsNameFileObjectAndField) {
  struct Case {
    json scene;
    std::string expect;
  };
  // Each case pairs a scene with a part of the message it must produce. The numeric ones sit just
  // outside a type: 1e39 is above the float maximum of about 3.4e38, 3000000000 is above the
  // 32-bit int maximum of 2147483647, and 2.5 has a fraction that an int field cannot hold.
  std::vector<Case> cases{
      {{{"objects", {Obj("a", {{{"type", "NoSuchType"}}})}}}, "unknown component type 'NoSuchType'"},
      {{{"objects", {Obj("a", {{{"type", "LoaderProbe"}, {"speedd", 1}}})}}}, "field 'LoaderProbe.speedd'"},
      {{{"objects", {Obj("a", {{{"type", "LoaderProbe"}, {"speed", "fast"}}})}}},
       "object 'a': field 'LoaderProbe.speed'"},
      {{{"objects", {Obj("a", {{{"type", "LoaderProbe"}, {"target", "a/missing"}}})}}},
       "no object at path 'a/missing'"},
      {{{"objects", {{{"name", "a"}, {"layer", "NoLayer"}}}}}, "unknown layer"},
      {{{"objects", {{{"name", "a"}, {"tag", 5}}}}}, "object 'a': field 'tag'"},
      {{{"objects", {{{"name", 5}}}}}, "field 'name'"},
      {{{"objects", {Obj("a", {{{"type", "LoaderProbe"}, {"speed", 1e39}}})}}}, "expected a finite number"},
      {{{"objects", {Obj("a", {{{"type", "LoaderProbe"}, {"count", 3000000000}}})}}},
       "expected a whole number"},
      {{{"objects", {Obj("a", {{{"type", "LoaderProbe"}, {"count", 2.5}}})}}}, "expected a whole number"},
      {{{"objects", {{{"name", "a"}, {"template", 7}}}}}, "\"template\" must be"},
      {{{"objects", json::array()}}, "\"objects\" array is empty"},
      {{{"objects", {Obj("a", {{{"type", "ParticleSystem"}, {"maxParticles", 2000000000}}})}}},
       "expected a value from 0 to"},
      {{{"objects", {Obj("a", {{{"type", "ParticleSystem"}, {"maxParticles", -1}}})}}},
       "expected a value from 0 to"},
      {{{"objects", {Obj("a", {{{"type", "Rigidbody"}, {"mass", 0}}})}}},
       "field 'Rigidbody.mass': expected a value from 0.001 to 10000000, got 0"},
      {{{"objects", {Obj("a", {{{"type", "Rigidbody"}, {"mass", -5}}})}}}, "field 'Rigidbody.mass'"},
      {{{"objects", {Obj("a", {{{"type", "RoadPiece"}, {"width", -8}}})}}}, "field 'RoadPiece.width'"},
  };
  // All cases share one world and one scene name, so each also shows that registering "Bad" again
  // replaces the earlier content.
  for (auto& c : cases) {
    SceneManager::RegisterScene("Bad", c.scene);
    SceneManager::LoadScene("Bad");
    w.Step(1.0 / 60);
    EXPECT_NE(w.Get<SceneManager>().lastError().find(c.expect), std::string::npos)
        << w.Get<SceneManager>().lastError();
    EXPECT_EQ(w.FindByPath("a"), nullptr) << "a failed load leaves nothing behind";
  }
}

// Loads keep the parsed file, so a restart does not parse it again; a file edited since (a designer
// saving while the game runs) is read anew.
TEST(SceneFiles, AChangedSceneFileIsReadAgain) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("torbakk_scene_files_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  const fs::path file = dir / "scenes" / "Edited.json";
  auto write = [&](float speed) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a load can read it.
    std::ofstream(file)
        << json{{"objects", {Obj("probe", {{{"type", "LoaderProbe"}, {"speed", speed}}})}}}.dump();
  };
  std::vector<std::string> log;
  gLog = &log;
  WorldOptions o;
  o.contentDir = dir.string();
  World w(std::move(o));
  // Loads the scene, steps once and returns the probe's speed, or -1 when no probe exists, a value
  // none of the writes use.
  auto speed = [&] {
    SceneManager::LoadScene("Edited");
    w.Step(1.0 / 60);
    GameObject* g = w.FindByPath("probe");
    return g ? g->GetComponent<LoaderProbe>()->speed : -1.0f;
  };
  write(2);
  EXPECT_EQ(speed(), 2);
  EXPECT_EQ(speed(), 2);
  write(3.5f);  // another size
  EXPECT_EQ(speed(), 3.5f);
  write(4.5f);  // the same size: the time tells
  // Moves the time stamp two seconds on, so it differs from that of the previous write even on a
  // file system with coarse times.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
  EXPECT_EQ(speed(), 4.5f);
  fs::remove(file);
  speed();  // fails: the loaded scene stays
  EXPECT_NE(w.Get<SceneManager>().lastError().find("Edited.json"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
