#include "game/kit/kordex.h"

namespace game {

// The analytics binding: "logEvent" with the name, and with a typed bundle when there are
// parameters. The sink writes, posts and traces it (or withholds it without consent).
void Kordex::SendEvent(const std::string& name) { engine::Analytics::LogEvent(name); }

void Kordex::SendEvent(const std::string& name, const Parameters& parameters) {
  engine::Analytics::LogEvent(name, parameters);
}

}  // namespace game
