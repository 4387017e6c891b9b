#include "engine/content/json_text.h"

#include "engine/core/component_registry.h"

namespace engine {

using nlohmann::json;

json ParseJsonText(const std::string& text, const std::string& where, int maxDepth) {
  if (auto nul = text.find('\0'); nul != std::string::npos)
    throw ContentError(where + ": not valid JSON: a NUL byte at offset " + std::to_string(nul));
  // The callback sees each value with its depth before the value is built.
  auto guard = [&](int depth, json::parse_event_t event, json&) {
    if (depth > maxDepth &&
        (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
      throw ContentError(where + ": nested more than " + std::to_string(maxDepth) + " levels deep");
    return true;
  };
  try {
    return json::parse(text, guard);
  } catch (const json::exception& e) {
    // Out-of-range numbers come as out_of_range, not parse_error.
    throw ContentError(where + ": not valid JSON: " + e.what());
  }
}

}  // namespace engine
