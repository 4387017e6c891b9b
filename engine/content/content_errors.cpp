/*
 * Logs a content error, keeps its text as the latest, counts it, and registers that shared state
 * with StaticState.
 */
#include "engine/content/content_errors.h"

#include "engine/core/static_state.h"
#include "engine/log/log.h"

namespace engine {

ContentErrors::Shared ContentErrors::shared;

namespace {
const bool kReset = StaticState::Register(ContentErrors::shared);
}

void ContentErrors::Add(const std::string& message) {
  Log::Error("{}", message);
  shared.last = message;
  ++shared.count;
}

}  // namespace engine
