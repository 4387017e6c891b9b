// torbakk tools gen-level DESCRIPTION.json... [--out DIR]
// torbakk tools create-waypoints LEVEL_SCENE.json
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/tools/level_generator.h"
#include "app/tools/tool_registry.h"
#include "engine/core/content_dir.h"

namespace app {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Reports the cause on stderr itself, so callers only need to pick an exit code.
bool ReadJson(const std::string& path, json& out) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    return false;
  }
  try {
    out = json::parse(in);
  } catch (const json::parse_error& e) {
    std::cerr << path << ": not valid JSON: " << e.what() << "\n";
    return false;
  }
  return true;
}

// Writes to a .tmp file next to the target and renames it over the target, so an existing scene
// stays in place while the new text is written.
bool WriteJson(const fs::path& path, const json& j) {
  std::error_code ec;
  // The error is not examined: a bare file name has an empty parent path, and a directory that
  // really is missing makes the open below fail.
  fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  {
    // The inner block closes the stream, flushing its buffer, before the file is renamed.
    std::ofstream out(tmp);
    if (!out) return false;
    out << j.dump(1) << "\n";
    if (!out) return false;
  }
  fs::rename(tmp, path, ec);
  return !ec;
}

// Handles the descriptions in turn and stops at the first failure, leaving scenes already written
// in place. Returns 2 for bad input and 1 when writing fails.
int GenLevel(const std::vector<std::string>& args) {
  std::vector<std::string> inputs;
  fs::path outDir = fs::path(engine::DefaultContentDir()) / "scenes";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An --out without a value falls through to the next branch and is reported as an unknown
    // option.
    if (args[i] == "--out" && i + 1 < args.size()) {
      outDir = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      std::cerr << "gen-level: unknown option " << args[i] << "\n";
      return 2;
    } else {
      inputs.push_back(args[i]);
    }
  }
  if (inputs.empty()) {
    std::cerr << "usage: torbakk tools gen-level DESCRIPTION.json... [--out DIR]\n";
    return 2;
  }
  for (auto& in : inputs) {
    json d;
    if (!ReadJson(in, d)) return 2;
    json scene;
    try {
      scene = GenerateLevelScene(d);
    } catch (const std::exception& e) {
      std::cerr << in << ": " << e.what() << "\n";
      return 2;
    }
    // Without a "name", a description read from hill.json is written as hill.json in the output
    // directory.
    std::string name = d.value("name", fs::path(in).stem().string());
    fs::path out = outDir / (name + ".json");
    if (!WriteJson(out, scene)) {
      std::cerr << out << ": cannot write\n";
      return 1;
    }
    std::cout << "wrote " << out.string() << "\n";
  }
  return 0;
}

// Edits the scene in memory and writes it back over its own file only if the waypoints could be
// made.
int CreateWaypoints(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: torbakk tools create-waypoints LEVEL_SCENE.json\n";
    return 2;
  }
  json scene;
  if (!ReadJson(args[0], scene)) return 2;
  std::string err;
  if (!CreateWaypointsFromModularRoads(scene, err)) {
    std::cerr << args[0] << ": " << err << "\n";
    return 2;
  }
  if (!WriteJson(args[0], scene)) {
    std::cerr << args[0] << ": cannot write\n";
    return 1;
  }
  return 0;
}

// Registration is a side effect of initialising these two constants.
const bool kGen = RegisterTool({"gen-level", "build level scenes from level descriptions", GenLevel});
const bool kWay =
    RegisterTool({"create-waypoints", "author a level's waypoints from its first road piece (one every 20 m)",
                  CreateWaypoints});
}  // namespace
}  // namespace app
