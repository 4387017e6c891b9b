#pragma once
// Dark tyre streaks on the ground where a wheel landed hard. Every mark of the scene lives in one
// mesh on one object (a ring of quads: when full, the oldest are laid anew), so marks cost one
// draw call and nothing grows during a run.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class Mesh;
class WheelCollider;

class TireMarks : public Component {
 public:
  TORBAKK_COMPONENT(TireMarks)

  static constexpr int kMaxSegments = 240;
  static constexpr float kMinSegment = 0.3f;  // m a wheel rolls before the streak grows
  static constexpr float kLift = 0.03f;       // m above the ground, so the road does not cover it
  static constexpr int kTrailsKept = 16;      // wheels followed at once without allocating

  math::Color color{0.1f, 0.1f, 0.1f, 1};

  // The active scene's marks, made there on first use; a new scene starts without marks.
  static TireMarks& Main();
  // Lays a streak `width` wide behind the wheel for the next `seconds` of game time, wherever it
  // touches the ground.
  void Follow(WheelCollider* wheel, float seconds, float width);
  // One quad from `from` to `to` on ground facing `normal`.
  void AddSegment(const math::Vector3& from, const math::Vector3& to, const math::Vector3& normal,
                  float width);
  int segmentCount() const { return count_; }
  // Wheels being followed now.
  int trailCount() const { return static_cast<int>(trails_.size()); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  struct Shared {
    Ref<TireMarks> main;
  };
  static inline Shared shared;

 private:
  struct Trail {
    Ref<WheelCollider> wheel;
    float remaining = 0;
    float width = 0;
    bool started = false;
    math::Vector3 last;
  };
  std::shared_ptr<Mesh> mesh_;
  std::vector<Trail> trails_;
  int next_ = 0, count_ = 0;
};

}  // namespace engine
