/*
 * Registers EventTrigger by name, with no scene keys bound here.
 */
#include "engine/ui/event_trigger.h"

namespace engine {

namespace {
const auto kReg = ComponentType<EventTrigger>("EventTrigger");
}

}  // namespace engine
