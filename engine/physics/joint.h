#pragma once
// Connects this object's body to `connectedBody` at `anchor`. A ball joint turns freely about
// `axis` and within ±pitchLimit/±rollLimit about the two axes across it (a trailer hitch); a
// hinge turns only about `axis`, within [minAngle, maxAngle]. Without a connected body the joint
// is inactive. Built on a 6-DoF spring constraint with raised solver iterations.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

class Rigidbody;
struct JointState;

enum class JointKind { Ball = 0, Hinge = 1 };

class Joint : public Component {
 public:
  TORBAKK_COMPONENT(Joint)
  Joint();
  ~Joint() override;

  Ref<Rigidbody> connectedBody;
  JointKind kind = JointKind::Ball;
  math::Vector3 anchor;                      // local to this object
  math::Vector3 connectedAnchor;             // local to the connected body's object
  bool autoConfigureConnectedAnchor = true;  // place connectedAnchor where anchor is when built
  math::Vector3 axis{0, 1, 0};               // local; the free (ball) or hinge axis
  float pitchLimit = 30;  // deg, ball: ± about the axis across `axis` and the object's forward
  float rollLimit = 20;   // deg, ball: ± about the remaining axis
  float minAngle = -180;  // deg, hinge: about `axis`; a full turn or more means free
  float maxAngle = 180;
  float breakForce = math::Mathf::Infinity;  // N; beyond it the joint breaks and is removed
  bool enableCollision = false;              // between the two connected bodies

  Rigidbody* body() const;
  void SetConnectedBody(Rigidbody* rb);
  bool active() const;
  bool broken() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The simulation's own state, for the physics module.
  JointState& sim() const { return *sim_; }

 private:
  std::unique_ptr<JointState> sim_;
};

}  // namespace engine
