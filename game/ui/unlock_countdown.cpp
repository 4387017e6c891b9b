/*
 * Next refreshes the stored moment if needed, then compares the time left with what it last gave,
 * and formats only on a difference.
 */
#include "game/ui/unlock_countdown.h"

#include <chrono>

#include "game/progression/trucks_manager.h"

namespace game {

std::optional<std::string> UnlockCountdown::Next(int id) {
  const auto now = TrucksManagerClock::now();
  if (id != id_ || now < readAt_ || now - readAt_ >= std::chrono::seconds{1}) {
    if (id != id_) shown_.reset();
    id_ = id;
    unlockAt_ = TrucksManager::UnlockMoment(id);
    readAt_ = now;
  }
  const TrucksManager::TimeSpan left = unlockAt_ - now;
  // The flag matters at the boundary: 24 h and 24 h plus half a second have equal whole seconds
  // but different forms.
  const std::pair<std::int64_t, bool> shown{std::chrono::duration_cast<std::chrono::seconds>(left).count(),
                                            left > std::chrono::hours{24}};
  if (shown == shown_) return std::nullopt;
  shown_ = shown;
  return TrucksManager::FormatTimeToUnlock(left);
}

void UnlockCountdown::Reset() {
  id_ = -1;
  shown_.reset();
}

}  // namespace game
