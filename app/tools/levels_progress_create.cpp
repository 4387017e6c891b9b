// `torbakk tools levels-progress-create`: rebuilds the level progress map of the main scene (the
// world strips on the game panel) from the level catalogue. An authoring step: run it after
// editing the catalogue and commit the rewritten scene.
//
// The map in the scene file is the object carrying the builder component
//   {"type": "LevelsProgress",
//    "locationsImg": ["<sprite>", ...],   // location pictures, indexed by LevelType (0..6)
//    "attentionImg": ["<sprite>", ...],   // warning-sign pictures, indexed by AttentionEnum (0..7)
//    "lvlPref": "<template path>"}        // the look of one strip
// and one child per strip, a placement of lvlPref with the strip's data:
//   {"name": "ProgressLevel 0-2", "template": "<lvlPref>",
//    "components": [{"type": "ProgressLevel", "start": "<sprite>", "end": "<sprite>",
//                    "levelsCount": 3, "first": 0, "last": 2, "signs": ["", "<sprite>", ...]}]}
// start and end are the pictures of the strip's world and of the next world, first and last the
// catalogue indices of its records, signs one entry per record ("" for no sign). Consecutive records
// of one world make a strip; the last world leads back to the first, as the catalogue wraps.
//
// Rebuilding removes every active strip under the map object (an object with a ProgressLevel
// component or a placement of lvlPref) and appends the new ones; inactive strips and other children
// stay as they are.
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/tools/tool_registry.h"
#include "engine/content/scene_builder.h"
#include "engine/core/component_registry.h"
#include "engine/core/content_dir.h"
#include "game/run/levels_manager.h"

namespace {

// Keys keep their order in the file, so a rebuild changes only the strips.
using json = nlohmann::ordered_json;

constexpr const char* kBuilderType = "LevelsProgress";
constexpr const char* kStripType = "ProgressLevel";

struct Options {
  std::string scene = engine::DefaultContentDir() + "/scenes/Game.json";
  std::string catalogue = engine::DefaultContentDir() + "/levels/catalogue.json";
  std::string out;  // empty: rewrite the scene in place
};

json* FindComponent(json& obj, const char* type) {
  if (!obj.is_object() || !obj.contains("components") || !obj["components"].is_array()) return nullptr;
  for (json& c : obj["components"])
    if (c.is_object() && c.value("type", std::string()) == type) return &c;
  return nullptr;
}

void FindBuilders(json& objects, std::vector<json*>& out) {
  if (!objects.is_array()) return;
  for (json& o : objects) {
    if (FindComponent(o, kBuilderType)) out.push_back(&o);
    if (o.is_object() && o.contains("children")) FindBuilders(o["children"], out);
  }
}

std::string Picture(const json& list, int index, const char* field, const std::string& where) {
  if (!list.is_array() || index < 0 || index >= static_cast<int>(list.size()) || !list[index].is_string())
    throw engine::ContentError(where + ": " + field + " has no picture at index " + std::to_string(index));
  return list[index].get<std::string>();
}

bool IsActiveStrip(const json& o, const std::string& lvlPref) {
  if (!o.is_object() || !o.value("active", true)) return false;
  json copy = o;
  return FindComponent(copy, kStripType) || (o.contains("template") && o["template"] == lvlPref);
}

// Removes active strips anywhere under children; returns how many went.
int RemoveStrips(json& children, const std::string& lvlPref) {
  int removed = 0;
  json kept = json::array();
  for (json& c : children) {
    if (IsActiveStrip(c, lvlPref)) {
      ++removed;
      continue;
    }
    if (c.is_object() && c.contains("children") && c["children"].is_array())
      removed += RemoveStrips(c["children"], lvlPref);
    kept.push_back(std::move(c));
  }
  children = std::move(kept);
  return removed;
}

json Strip(const std::string& lvlPref, const std::string& start, const std::string& end, int first, int n,
           const json& signs) {
  const int last = first + n - 1;
  return {{"name", "ProgressLevel " + std::to_string(first) + "-" + std::to_string(last)},
          {"template", lvlPref},
          {"components", json::array({{{"type", kStripType},
                                       {"start", start},
                                       {"end", end},
                                       {"levelsCount", n},
                                       {"first", first},
                                       {"last", last},
                                       {"signs", signs}}})}};
}

// Rebuilds one map object; returns the number of strips.
int Rebuild(json& map, const std::vector<game::LevesParameters>& levels, const std::string& where,
            int& removed) {
  json& builder = *FindComponent(map, kBuilderType);
  if (!builder.contains("lvlPref") || !builder["lvlPref"].is_string() ||
      builder["lvlPref"].get<std::string>().empty())
    throw engine::ContentError(where + ": LevelsProgress.lvlPref must name the strip template");
  const std::string lvlPref = builder["lvlPref"].get<std::string>();
  const json& locations = builder.contains("locationsImg") ? builder["locationsImg"] : json();
  const json& signsImg = builder.contains("attentionImg") ? builder["attentionImg"] : json();

  if (!map.contains("children") || !map["children"].is_array()) map["children"] = json::array();
  removed += RemoveStrips(map["children"], lvlPref);

  int strips = 0;
  int first = 0;
  json signs = json::array();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const game::LevesParameters& rec = levels[i];
    if (i > 0 && rec.type != levels[i - 1].type) {
      const int n = static_cast<int>(i) - first;
      map["children"].push_back(
          Strip(lvlPref, Picture(locations, static_cast<int>(levels[i - 1].type), "locationsImg", where),
                Picture(locations, static_cast<int>(rec.type), "locationsImg", where), first, n, signs));
      ++strips;
      first = static_cast<int>(i);
      signs = json::array();
    }
    signs.push_back(rec.attention == game::AttentionEnum::None
                        ? std::string()
                        : Picture(signsImg, static_cast<int>(rec.attention), "attentionImg", where));
  }
  // The catalogue is walked cyclically: the last world leads back to the first, so it has a strip too
  // (unless the whole catalogue is one world, which leads nowhere).
  if (!levels.empty() && levels.back().type != levels.front().type) {
    const int n = static_cast<int>(levels.size()) - first;
    map["children"].push_back(Strip(
        lvlPref, Picture(locations, static_cast<int>(levels.back().type), "locationsImg", where),
        Picture(locations, static_cast<int>(levels.front().type), "locationsImg", where), first, n, signs));
    ++strips;
  }
  return strips;
}

int Run(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    bool ok = true;
    if (args[i] == "--scene")
      ok = value(o.scene);
    else if (args[i] == "--catalogue")
      ok = value(o.catalogue);
    else if (args[i] == "--out")
      ok = value(o.out);
    else if (args[i] == "--help" || args[i] == "-h") {
      std::printf(
          "usage: torbakk tools levels-progress-create [--scene FILE] [--catalogue FILE] [--out FILE]\n"
          "Rebuilds the world strips of the level progress map in the scene (default "
          "content/scenes/Game.json)\n"
          "from the catalogue (default content/levels/catalogue.json); writes the scene in place unless "
          "--out.\n");
      return 0;
    } else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "levels-progress-create: bad argument '%s' (see --help)\n", args[i].c_str());
      return 2;
    }
  }
  try {
    json scene;
    {
      std::ifstream in(o.scene, std::ios::binary);
      if (!in) throw engine::ContentError(o.scene + ": cannot open");
      try {
        scene = json::parse(in);
      } catch (const json::parse_error& e) {
        throw engine::ContentError(o.scene + ": not valid JSON: " + e.what());
      }
    }
    const auto levels =
        game::LevelsManager::ParseCatalogue(engine::SceneBuilder::ReadFile(o.catalogue), o.catalogue);
    std::vector<json*> maps;
    if (scene.is_object() && scene.contains("objects")) FindBuilders(scene["objects"], maps);
    if (maps.empty())
      throw engine::ContentError(o.scene + ": no object has a " + std::string(kBuilderType) + " component");
    int strips = 0, removed = 0;
    // Deepest first: rebuilding an outer map moves the objects under it.
    for (auto it = maps.rbegin(); it != maps.rend(); ++it)
      strips += Rebuild(**it, levels, o.scene + ": object '" + (*it)->value("name", "") + "'", removed);
    const std::string out = o.out.empty() ? o.scene : o.out;
    const std::string tmp = out + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << scene.dump(1) << "\n";  // the layout of the shipped scene files
      if (!f.good()) throw engine::ContentError(tmp + ": cannot write");
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0)
      throw engine::ContentError(out + ": cannot replace the file");
    std::printf("levels-progress-create: %zu records, %d strips written (%d removed) to %s\n", levels.size(),
                strips, removed, out.c_str());
    return 0;
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "levels-progress-create: %s\n", e.what());
    return 1;
  }
}

const bool kReg = app::RegisterTool(
    {"levels-progress-create", "rebuild the level progress map's world strips from the catalogue", Run});

}  // namespace
