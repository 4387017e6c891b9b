/*
 * Turns attribution on once a non-empty key arrives, after which initialized() answers true; an
 * empty key is logged as an error and changes no state.
 */
#include "game/kit/tenjin_provider.h"

#include "engine/core/trace.h"
#include "engine/log/log.h"

namespace game {

void TenjinProvider::Initialize(const std::string& apiKey) {
  if (apiKey.empty()) {
    engine::Log::Error("kit: TENJIN_API_KEY is missing from the kit configuration; attribution stays off");
    return;
  }
  initialized_ = true;
  engine::Log::Info("kit: attribution started (gdpr consent {})", hasGdprConsent);
  engine::Trace::Emit("kit", {{"step", "tenjin"}, {"gdpr_consent", hasGdprConsent}});
}

}  // namespace game
