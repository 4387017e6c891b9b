#pragma once
// JSON from outside the program (content files, scripts) is parsed only through here, so that no
// text can abort the program: syntax errors, numbers beyond a double (1e400), raw NUL bytes and
// nesting deep enough to exhaust the stack all come back as a ContentError that says where.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/component_registry.h"  // ContentError

namespace engine {

// Deeper than anything we write by hand or generate, far below what the stack can take.
constexpr int kMaxJsonDepth = 64;

// Throws ContentError naming `where` (a file name, "--script").
nlohmann::json ParseJsonText(const std::string& text, const std::string& where, int maxDepth = kMaxJsonDepth);

}  // namespace engine
