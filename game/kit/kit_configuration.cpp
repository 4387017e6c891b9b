/*
 * Turns an XML property list into a flat map of text values. Load reads the whole file and passes
 * it to Parse, which checks the text, walks the top dictionary and converts each value through
 * NodeText. Either failure becomes a log line and an empty map, so callers carry on with the
 * defaults they give to Get. The path override is shared by the whole class.
 */
#include "game/kit/kit_configuration.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/content_dir.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace game {
namespace {
std::optional<std::string> gPath;
const bool kReset = engine::StaticState::Register(gPath);

struct PlistDeleter {
  void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The library allocates its strings and iterators with the C allocator, so they need free, not
// delete.
struct CFree {
  void operator()(void* p) const { std::free(p); }
};

// Non-text nodes keep a text form, so a property-list boolean reads "true"/"false" and never
// switches anything on.
std::string NodeText(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::unique_ptr<char, CFree> hold(s);
      return s ? std::string(s) : std::string();
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return b ? "true" : "false";
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return std::to_string(u);
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      std::ostringstream os;
      // Streams print six significant digits by default, so 0.1234567 becomes "0.123457".
      os << d;
      return os.str();
    }
    default:
      // Nested dictionaries, arrays, dates and data become empty text; their keys still appear in
      // the map.
      return "";
  }
}
}  // namespace

std::string KitConfiguration::Path() {
  // An override wins; otherwise the World's content directory is used, or the default one when no
  // World exists.
  if (gPath) return *gPath;
  engine::World* w = engine::World::CurrentOrNull();
  std::string content = w ? w->contentDir() : engine::DefaultContentDir();
  return content + "/config/Android/AndroidConfiguration.plist";
}

void KitConfiguration::SetPath(std::optional<std::string> path) { gPath = std::move(path); }

std::optional<KitConfiguration::Values> KitConfiguration::Parse(const std::string& xml, std::string& error) {
  if (xml.find("<plist") == std::string::npos) {
    error = "expected an XML property list (<plist> element)";
    return std::nullopt;
  }
  // The property-list library asserts on a NUL inside a string and takes a 32-bit length.
  if (auto nul = xml.find('\0'); nul != std::string::npos) {
    error = "a NUL byte at offset " + std::to_string(nul);
    return std::nullopt;
  }
  // Has to come before the cast to 32 bits below. A file of exactly kMaxBytes still passes.
  if (xml.size() > kMaxBytes) {
    error = "larger than " + std::to_string(kMaxBytes >> 20) + " MB";
    return std::nullopt;
  }
  plist_t raw = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &raw);
  // Takes ownership before the checks, so the early returns below also free the tree.
  PlistPtr root(raw);
  if (!raw) {
    error = "malformed XML property list";
    return std::nullopt;
  }
  if (plist_get_node_type(raw) != PLIST_DICT) {
    error = "expected a <dict> at the top";
    return std::nullopt;
  }
  Values out;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(raw, &it);
  std::unique_ptr<void, CFree> holdIter(it);
  for (;;) {
    char* key = nullptr;
    plist_t val = nullptr;
    plist_dict_next_item(raw, it, &key, &val);
    // A null key marks the end of the dictionary.
    if (!key) break;
    // The key is a copy that must be freed on each pass; the value still belongs to the tree and
    // must not be.
    std::unique_ptr<char, CFree> holdKey(key);
    if (val) out[key] = NodeText(val);
  }
  return out;
}

KitConfiguration::Values KitConfiguration::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("kit configuration {}: cannot open the file; starting with defaults", path);
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto v = Parse(ss.str(), error);
  if (!v) {
    engine::Log::Error("kit configuration {}: {}; starting with defaults", path, error);
    return {};
  }
  return *v;
}

bool KitConfiguration::IsTrue(const Values& v, const std::string& key) {
  auto it = v.find(key);
  return it != v.end() && it->second == "TRUE";
}

std::string KitConfiguration::Get(const Values& v, const std::string& key, const std::string& def) {
  auto it = v.find(key);
  // The default stands in only for an absent key; a key with empty text returns that empty text.
  return it == v.end() ? def : it->second;
}

}  // namespace game
