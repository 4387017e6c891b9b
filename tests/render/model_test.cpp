// Models as glTF files: the reader and writer agree, every model the content names exists with
// the parts it is asked for, and a missing or broken file is a content error naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/tools/model_set.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/gltf_file.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_library.h"
#include "engine/render/render_settings.h"

namespace {

namespace fs = std::filesystem;
using engine::Model;
using nlohmann::json;

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("torbakk_model_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(d);
  fs::create_directories(d / "models");
  return d;
}

Model TwoParts() {
  Model m;
  auto a = std::make_shared<engine::Mesh>();
  a->AddTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0, 1});
  auto b = std::make_shared<engine::Mesh>(engine::Mesh::Box({1, 2, 3}));
  b->colors.assign(b->positions.size(), {0.25f, 0.5f, 0.75f, 1});
  m.nodes.push_back({"body", {0, 1, 2}, a});
  m.nodes.push_back({"wheel_FL", {-1, 0.5f, 1.5f}, nullptr});
  m.nodes.push_back({"cab", {0, 2, 1}, b});
  return m;
}

TEST(GltfFile, WhatIsWrittenReadsBackPartByPart) {
  fs::path dir = TempDir("roundtrip");
  std::string error;
  ASSERT_TRUE(engine::GltfFile::Write((dir / "m.glb").string(), TwoParts(), error)) << error;
  Model back;
  ASSERT_TRUE(engine::GltfFile::Read((dir / "m.glb").string(), back, error)) << error;
  ASSERT_EQ(back.nodes.size(), 3u);
  const Model::Node* cab = back.Find("cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->position, (engine::math::Vector3{0, 2, 1}));
  ASSERT_NE(cab->mesh, nullptr);
  EXPECT_EQ(cab->mesh->triangleCount(), 12u);
  EXPECT_NEAR(cab->mesh->bounds().max.z - cab->mesh->bounds().min.z, 3, 1e-5);
  EXPECT_NEAR(cab->mesh->colors[0].b, 0.75f, 1e-6);
  const Model::Node* marker = back.Find("wheel_FL");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->mesh, nullptr) << "a marker has no mesh";
  EXPECT_EQ(marker->position, (engine::math::Vector3{-1, 0.5f, 1.5f}));
  // Used whole, the parts sit at their places.
  engine::Mesh merged = back.Merged();
  EXPECT_EQ(merged.triangleCount(), 13u);
  EXPECT_NEAR(merged.bounds().max.y, 3, 1e-5);
  fs::remove_all(dir);
}

TEST(GltfFile, MissingBrokenOrIncompleteModelsAreContentErrorsNamingTheFile) {
  fs::path dir = TempDir("errors");
  std::string error;
  ASSERT_TRUE(engine::GltfFile::Write((dir / "models/good.glb").string(), TwoParts(), error));
  std::ofstream(dir / "models/broken.glb") << "glTF but not really";
  struct Case {
    const char* model;
    const char* node;  // empty: the whole model
    const char* says;
  };
  for (Case c : {Case{"nowhere.glb", "", "nowhere.glb is missing"},
                 Case{"broken.glb", "", "broken.glb is not valid binary glTF"},
                 Case{"good.glb", "trailer", "good.glb has no part named 'trailer'"},
                 Case{"good.glb", "wheel_FL", "has no part named 'wheel_FL'"},
                 Case{"../outside.glb", "", "leaves content/models"}}) {
    engine::WorldOptions o;
    o.contentDir = dir.string();
    engine::World world(std::move(o));
    json mf{{"type", "MeshFilter"}, {"model", c.model}};
    if (*c.node) mf["node"] = c.node;
    engine::Resources::Register("Test/Thing", {{"name", "thing"}, {"components", json::array({mf})}});
    std::string logged;
    int sink = engine::Log::AddSink([&](engine::Log::Level level, const std::string& msg) {
      if (level == engine::Log::Level::Error) logged += msg + "\n";
    });
    EXPECT_EQ(engine::Instantiate(engine::TemplateRef{"Test/Thing"}), nullptr) << c.model;
    engine::Log::RemoveSink(sink);
    EXPECT_NE(logged.find(c.says), std::string::npos) << c.model << " " << c.node << ": " << logged;
  }
  fs::remove_all(dir);
}

// Every MeshFilter with a model in the shipped templates and scenes, as (file, node).
std::set<std::pair<std::string, std::string>> ModelsNamedByContent() {
  std::set<std::pair<std::string, std::string>> out;
  std::function<void(const json&)> walk = [&](const json& j) {
    if (j.is_object()) {
      if (j.value("type", "") == "MeshFilter" && j.contains("model"))
        out.insert({j["model"].get<std::string>(), j.value("node", "")});
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  const fs::path content = fs::path(TORBAKK_SOURCE_DIR) / "content";
  for (const char* folder : {"templates", "scenes"})
    for (auto& e : fs::recursive_directory_iterator(content / folder))
      if (e.path().extension() == ".json") walk(json::parse(std::ifstream(e.path())));
  return out;
}

TEST(ShippedModels, EveryModelTheContentNamesLoadsWithItsParts) {
  engine::World world;
  auto named = ModelsNamedByContent();
  std::set<std::string> files;
  for (auto& [file, node] : named) files.insert(file);
  EXPECT_GE(files.size(), 25u) << "trucks, trailers, wheels and the worlds' scenery";
  int singleParts = 0;
  for (auto& [file, node] : named) {
    std::string error;
    auto model = engine::ModelLibrary::Get(file, error);
    ASSERT_NE(model, nullptr) << error;
    if (node.empty()) {
      const engine::Mesh copy = model->Merged();
      EXPECT_GT(copy.triangleCount(), 10u) << file;
      // What the filters draw: the same vertices as the copy, shared with the part when the model
      // is one part at its origin.
      auto shared = engine::ModelLibrary::Merged(file, error);
      ASSERT_NE(shared, nullptr) << error;
      EXPECT_EQ(shared->positions, copy.positions) << file;
      EXPECT_EQ(shared->normals, copy.normals) << file;
      EXPECT_EQ(shared->colors, copy.colors) << file;
      EXPECT_EQ(shared->indices, copy.indices) << file;
      int parts = 0;
      for (const Model::Node& n : model->nodes) parts += n.mesh != nullptr;
      if (parts == 1 && model->nodes.size() == 1) {
        EXPECT_EQ(shared, model->nodes[0].mesh) << file << " is held twice";
        ++singleParts;
      }
    } else {
      const Model::Node* n = model->Find(node);
      ASSERT_TRUE(n && n->mesh) << file << " lacks the part " << node;
      EXPECT_GT(n->mesh->triangleCount(), 10u) << file << " " << node;
    }
  }
  EXPECT_GT(singleParts, 0);
  // The conventions an artist follows: trucks mark their wheels, lights, exhaust and hitch.
  for (const char* truck : {"truck0", "truck1", "truck2", "truck3", "truck1000"}) {
    std::string error;
    auto model = engine::ModelLibrary::Get(std::string("trucks/") + truck + ".glb", error);
    ASSERT_NE(model, nullptr) << error;
    for (const char* marker : {"chassis", "cab", "wheel_FL", "wheel_FR", "wheel_RL", "wheel_RR", "light_L",
                               "light_R", "exhaust", "hitch"})
      EXPECT_NE(model->Find(marker), nullptr) << truck << " has no node " << marker;
  }
}

TEST(ShippedModels, MakeModelsWritesWhatIsShipped) {
  // The shipped files are exactly what the generator writes today.
  fs::path dir = TempDir("regen");
  std::vector<app::NamedModel> models = app::TruckModels();
  for (auto& m : app::SceneryModels()) models.push_back(std::move(m));
  const fs::path shipped = fs::path(TORBAKK_SOURCE_DIR) / "content/models";
  for (const auto& m : models) {
    fs::path out = dir / m.path;
    fs::create_directories(out.parent_path());
    std::string error;
    ASSERT_TRUE(engine::GltfFile::Write(out.string(), m.model, error)) << error;
    std::ifstream a(out, std::ios::binary), b(shipped / m.path, std::ios::binary);
    ASSERT_TRUE(b.good()) << m.path << " is not shipped; run torbakk tools make-models";
    std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
    EXPECT_TRUE(x == y) << m.path << " differs from the generator's output; run torbakk tools make-models";
  }
  fs::remove_all(dir);
}

}  // namespace

// A far variant ("far" for the whole model, "X.far" for a part) is no part of the model used
// whole; the filter keeps it beside the mesh, and the main camera draws it only where the object
// lies wholly beyond the end of the fog.
TEST(FarVariants, AreLeftOutOfTheWholeModelAndDrawnOnlyBeyondTheFog) {
  fs::path dir = TempDir("far");
  Model m = TwoParts();
  m.nodes.push_back({"far", {}, std::make_shared<engine::Mesh>(engine::Mesh::Box({1, 1, 1}))});
  m.nodes.push_back({"cab.far", {0, 2, 1}, std::make_shared<engine::Mesh>(engine::Mesh::Box({1, 2, 3}))});
  std::string error;
  ASSERT_TRUE(engine::GltfFile::Write((dir / "models/m.glb").string(), m, error)) << error;
  engine::WorldOptions o;
  o.contentDir = dir.string();
  engine::World world(std::move(o));
  world.screen().width = 1280;
  world.screen().height = 720;
  engine::GameObject* camObj = engine::GameObject::Create("Cam");
  camObj->tag = "MainCamera";
  camObj->AddComponent<engine::Camera>()->farClipPlane = 500;
  engine::RenderSettings::Current().fog = true;
  engine::RenderSettings::Current().fogEndDistance = 100;

  auto place = [&](const char* node, float z) {
    engine::GameObject* g = engine::GameObject::Create("Thing");
    g->transform().SetPosition({0, 0, z});
    auto* f = g->AddComponent<engine::MeshFilter>();
    f->model = "m.glb";
    f->node = node;
    EXPECT_TRUE(f->LoadModel(error)) << error;
    return g->AddComponent<engine::MeshRenderer>();
  };
  auto* whole = place("", 150);
  auto* cab = place("cab", 150);
  auto* body = place("body", 150);  // has no far variant
  auto* nearWhole = place("", 50);
  auto* filter = whole->GetComponent<engine::MeshFilter>();
  EXPECT_EQ(filter->sharedMesh()->triangleCount(), 13u) << "the far variants are not merged in";
  ASSERT_NE(filter->farMesh(), nullptr);
  EXPECT_EQ(filter->farMesh()->triangleCount(), 12u);

  world.Step(1.0 / 60);
  EXPECT_TRUE(whole->isInFog());
  EXPECT_EQ(whole->DrawnMesh()->get(), filter->farMesh().get());
  EXPECT_EQ(cab->DrawnMesh()->get(), cab->GetComponent<engine::MeshFilter>()->farMesh().get());
  EXPECT_NE(cab->DrawnMesh()->get(), cab->GetComponent<engine::MeshFilter>()->sharedMesh().get());
  EXPECT_EQ(body->DrawnMesh()->get(), body->GetComponent<engine::MeshFilter>()->sharedMesh().get());
  EXPECT_FALSE(nearWhole->isInFog());
  EXPECT_EQ(nearWhole->DrawnMesh()->get(), nearWhole->GetComponent<engine::MeshFilter>()->sharedMesh().get());

  // Without fog nothing is in it.
  engine::RenderSettings::Current().fog = false;
  world.Step(1.0 / 60);
  EXPECT_FALSE(whole->isInFog());
  EXPECT_EQ(whole->DrawnMesh()->get(), filter->sharedMesh().get());

  // A mesh set by code has no far variant.
  filter->SetMesh(engine::Mesh::Box({1, 1, 1}));
  EXPECT_EQ(filter->farMesh(), nullptr);
  fs::remove_all(dir);
}

// The shipped far variants only drop details: within the full model's outline, and at least a
// quarter fewer triangles (else not worth a mesh and a draw call of their own).
TEST(FarVariants, ShippedOnesAreCheaperAndStayInsideTheModel) {
  engine::World world;
  int withFar = 0;
  for (const auto& [file, node] : ModelsNamedByContent()) {
    std::string error;
    auto model = engine::ModelLibrary::Get(file, error);
    ASSERT_NE(model, nullptr) << error;
    const Model::Node* far = model->Find(Model::FarVariantOf(node));
    if (!far || !far->mesh) continue;
    ++withFar;
    const engine::Mesh full = node.empty() ? model->Merged() : *model->Find(node)->mesh;
    if (node.empty() && model->nodes.size() == 2) {
      // One part beside its far variant is still drawn whole from the part, not from a copy.
      auto whole = engine::ModelLibrary::Merged(file, error);
      EXPECT_EQ(whole, model->nodes[0].mesh) << file << " is held twice";
    }
    EXPECT_LT(far->mesh->triangleCount(), full.triangleCount() * 3 / 4) << file;
    const engine::Aabb a = far->mesh->bounds(), b = full.bounds();
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(a.min[k], b.min[k] - 1e-4f) << file;
      EXPECT_LE(a.max[k], b.max[k] + 1e-4f) << file;
    }
  }
  EXPECT_GE(withFar, 4) << "the city's buildings";
}

// Once uploaded, what only the drawing reads gives up its arrays: a one-part model's mesh, far
// variants and merged copies. The parts of a model of several stay, as the whole model is merged
// from them, also after a part alone was drawn and released.
TEST(ModelLibrary, OnlyWhatNothingElseReadsMayGiveUpItsArrays) {
  fs::path dir = TempDir("release");
  Model several = TwoParts();
  several.nodes.push_back(
      {"cab.far", {0, 2, 1}, std::make_shared<engine::Mesh>(engine::Mesh::Box({1, 2, 3}))});
  Model one;
  auto box = std::make_shared<engine::Mesh>(engine::Mesh::Box({1, 1, 1}));
  box->colors.assign(box->positions.size(), {1, 1, 1, 1});
  one.nodes.push_back({"main", {}, box});
  std::string error;
  ASSERT_TRUE(engine::GltfFile::Write((dir / "models/several.glb").string(), several, error)) << error;
  ASSERT_TRUE(engine::GltfFile::Write((dir / "models/one.glb").string(), one, error)) << error;
  engine::WorldOptions o;
  o.contentDir = dir.string();
  engine::World world(std::move(o));

  auto m = engine::ModelLibrary::Get("several.glb", error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_FALSE(m->Find("body")->mesh->releaseAfterUpload);
  EXPECT_FALSE(m->Find("cab")->mesh->releaseAfterUpload);
  EXPECT_TRUE(m->Find("cab.far")->mesh->releaseAfterUpload);
  m->Find("cab.far")->mesh->ReleaseArrays();
  auto merged = engine::ModelLibrary::Merged("several.glb", error);
  ASSERT_NE(merged, nullptr) << error;
  EXPECT_TRUE(merged->releaseAfterUpload);
  EXPECT_EQ(merged->triangleCount(), 13u) << "the parts are whole, the far variant is not merged in";

  auto whole = engine::ModelLibrary::Merged("one.glb", error);
  ASSERT_NE(whole, nullptr) << error;
  EXPECT_TRUE(whole->releaseAfterUpload);
  whole->ReleaseArrays();
  engine::ModelLibrary::shared.merged.clear();
  EXPECT_EQ(engine::ModelLibrary::Merged("one.glb", error), whole) << "still shared once released";
  fs::remove_all(dir);
}
