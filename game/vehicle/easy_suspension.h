#pragma once
// Tunes the truck's wheels from a natural frequency and a damping ratio instead of raw spring
// and damper numbers, so one setting suits trucks of any mass, and sets the tyre grip from the
// engine upgrade at every run start.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class WheelCollider;
}

namespace game {

class EasySuspension : public engine::Component {
 public:
  TORBAKK_COMPONENT(EasySuspension)

  static constexpr float kMinDampingRatio = 1.2f;
  static constexpr float kBeginnerDampingRatio = 1.7f;  // steadier landings for the first wins
  static constexpr int kBeginnerWins = 8;

  float naturalFrequency = 10;  // rad/s of the sprung mass on its spring
  float dampingRatio = 0.8f;    // 1 is critical; raised to at least 1.2 at creation
  bool setSuspensionDistance = true;
  std::vector<engine::Ref<engine::WheelCollider>> wheels;
  float baseStiffnes = 2;
  float nextGameLoppStiffnes = 1;
  bool maxDampingOnStart = false;
  float startDamping = 1.2f;  // ratio at engine level 0 ...
  float endDamping = 1.2f;    // ... and at level 150
  bool setSuspenctionManually = false;
  float suspencionValue = 0.5f;  // m of travel when set manually

  void SetFrictions();
  // The damping ratio the creation rules give for a win count and engine level.
  float ChooseDampingRatio(int winnings, int engineLevel) const;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  // Springs need the sprung masses, which the physics knows once the body has been simulated;
  // until then the wheels keep their template springs. True when every wheel was set.
  bool ApplySprings();

  bool springsPending_ = false;
  int startedToken_ = 0;
};

}  // namespace game
