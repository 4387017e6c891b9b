#pragma once
// Why the latest run was lost, for the game over panel to tell the player.

namespace game {

enum class LoseReason { None = 0, OutOfFuel, Fell, OffRoad, Stalled };

class RunEndReason {
 public:
  static LoseReason Get();
  static void Set(LoseReason reason);
  // The panel's line for a reason; empty for None.
  static const char* Text(LoseReason reason);

 private:
  struct Shared;
  static Shared shared;
  friend struct RunEndReasonStatics;
};

}  // namespace game
