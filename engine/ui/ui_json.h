/*
 * Turns JSON values into typed settings and reports bad ones through the LoadContext. Read handles
 * plain types through ReadField, and ReadEnum matches a value against a caller's table, which
 * ReadTextAnchor supplies for anchors.
 */
#pragma once
// Scene-file readers shared by the UI components: enums given as a number or by name.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/component_registry.h"
#include "engine/ui/text_anchor.h"

namespace engine::uijson {

// Reads `v` as one of `names` (case-sensitive) or as its integer value within range.
template <typename E>
E ReadEnum(const nlohmann::json& v, LoadContext& ctx,
           std::initializer_list<std::pair<const char*, E>> names) {
  // A string is compared with names only, so "1" does not count as the number 1.
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    for (const auto& [n, e] : names)
      if (s == n) return e;
  } else if (v.is_number_integer()) {
    // Only values in the table are accepted, so no undefined enum value gets through. A fraction
    // such as 1.0 is not an integer in JSON terms and ends in the error.
    const int i = v.get<int>();
    for (const auto& [n, e] : names)
      if (static_cast<int>(e) == i) return e;
  }
  std::string expected;
  for (const auto& [n, e] : names) expected += (expected.empty() ? "" : ", ") + std::string(n);
  // No return follows, so Fail must not return. A wrong alignment gives: expected one of left,
  // center, right (or its number), got "middle".
  ctx.Fail("expected one of " + expected + " (or its number), got " + v.dump());
}

template <typename T>
T Read(const nlohmann::json& v, LoadContext& ctx) {
  // Value-initialised, so numbers and flags start at zero or false before ReadField fills them.
  T out{};
  ReadField(out, v, ctx);
  return out;
}

inline TextAnchor ReadTextAnchor(const nlohmann::json& v, LoadContext& ctx) {
  return ReadEnum<TextAnchor>(v, ctx,
                              {{"upperLeft", TextAnchor::UpperLeft},
                               {"upperCenter", TextAnchor::UpperCenter},
                               {"upperRight", TextAnchor::UpperRight},
                               {"middleLeft", TextAnchor::MiddleLeft},
                               {"middleCenter", TextAnchor::MiddleCenter},
                               {"middleRight", TextAnchor::MiddleRight},
                               {"lowerLeft", TextAnchor::LowerLeft},
                               {"lowerCenter", TextAnchor::LowerCenter},
                               {"lowerRight", TextAnchor::LowerRight}});
}

}  // namespace engine::uijson
