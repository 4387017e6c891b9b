#pragma once
// A truck's time left on its unlock timer, as the text the truck widgets show. The stored moment is
// read again when the truck changes and then at most once a second (a read builds the key and
// parses the stored text), and the text is formatted only when the whole seconds it shows change,
// so a widget that is up every frame costs a comparison.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game/progression/trucks_manager_clock.h"

namespace game {

class UnlockCountdown {
 public:
  // The text for truck `id` now, when it differs from what was shown last; none otherwise.
  std::optional<std::string> Next(int id);
  // The next call gives the text whatever was shown before.
  void Reset();

 private:
  int id_ = -1;
  TrucksManagerClock::time_point unlockAt_{}, readAt_{};
  // Whole seconds and long form (a day field beyond 24 h) as last shown.
  std::optional<std::pair<std::int64_t, bool>> shown_;
};

}  // namespace game
