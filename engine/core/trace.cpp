/*
 * Passes a reported event to the sink's listeners, or drops it when nobody listens.
 */
#include "engine/core/trace.h"

#include "engine/core/static_state.h"

namespace engine {
namespace {
const bool kReset = StaticState::Register(Trace::sink);
}

void Trace::Emit(const std::string& kind, nlohmann::json fields) {
  if (sink.empty()) return;
  sink.Invoke(kind, fields);
}

}  // namespace engine
