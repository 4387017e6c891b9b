// `torbakk tools make-models`: writes every shipped model (trucks, trailers, wheels, scenery) as
// binary glTF under content/models, built from code so they can be regenerated and reviewed.
#include <cstdio>
#include <filesystem>

#include "app/tools/model_set.h"
#include "app/tools/tool_registry.h"
#include "engine/core/content_dir.h"
#include "engine/render/gltf_file.h"

namespace app {
namespace {

// Parses the arguments, gathers the truck and scenery models into one list, then writes them in
// order below the output directory. The first failure ends the run with 1 and leaves files already
// written in place; bad arguments return 2 before anything is built.
int Run(const std::vector<std::string>& args) {
  std::string out = engine::DefaultContentDir() + "/models";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A trailing --out with no value fails this test and is reported as unexpected; if repeated,
    // the last one wins.
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::printf("usage: torbakk tools make-models [--out DIR]\n");
      return 0;
    } else {
      std::fprintf(stderr, "make-models: unexpected argument '%s' (usage: make-models [--out DIR])\n",
                   args[i].c_str());
      return 2;
    }
  }
  std::vector<NamedModel> models = TruckModels();
  for (auto& m : SceneryModels()) models.push_back(std::move(m));
  std::size_t triangles = 0;
  for (const NamedModel& m : models) {
    const std::filesystem::path path = std::filesystem::path(out) / m.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    // Short-circuiting skips the write when the directory failed, so ec decides which message is
    // printed.
    if (ec || !engine::GltfFile::Write(path.string(), m.model, error)) {
      std::fprintf(stderr, "make-models: %s\n", ec ? ec.message().c_str() : error.c_str());
      return 1;
    }
    // Counts per node, so a 100-triangle mesh used by four nodes adds 400.
    for (const auto& n : m.model.nodes)
      if (n.mesh) triangles += n.mesh->triangleCount();
  }
  std::printf("make-models: %zu models (%zu triangles) into %s\n", models.size(), triangles, out.c_str());
  return 0;
}

// Initialising this constant performs the registration.
const bool kReg =
    RegisterTool({"make-models", "build the trucks, wheels and scenery into content/models", Run});

}  // namespace
}  // namespace app
