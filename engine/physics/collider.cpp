/*
 * Ties a collider's enabling, disabling and destruction to its registration with the world's
 * Physics, and answers which body it belongs to and where its bounds lie. Both answers come from
 * the state that BodyBuilder fills in, so they reflect the last flush and not later edits to the
 * fields.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> gNextColliderId{1};
}

bool Bounds::Contains(const math::Vector3& p) const {
  math::Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  math::Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  // Boxes that only touch at a face count as intersecting.
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Collider::Collider() : id_(gNextColliderId++), sim_(std::make_unique<ColliderState>()) {}

std::unique_ptr<CollisionShape> CollisionShape::Of(std::unique_ptr<btCollisionShape> s) {
  auto shape = std::make_unique<CollisionShape>();
  shape->shape = std::move(s);
  return shape;
}

CollisionShape::~CollisionShape() = default;

Collider::~Collider() {
  if (sim_->registered) {
    // Physics is looked up and tested for null, so a collider can still be destroyed in a world
    // that has none.
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveCollider(this);
  }
}

void Collider::OnEnable() { world().Get<Physics>().AddCollider(this); }

void Collider::OnDisable() {
  if (sim_->registered)
    if (auto* p = world().Find<Physics>()) p->RemoveCollider(this);
}

void Collider::OnDestroy() { OnDisable(); }

Rigidbody* Collider::attachedRigidbody() const {
  // A registered collider reports the recorded owner, null when static; otherwise the nearest body
  // found going up from its own object is used.
  if (sim_->registered) return sim_->owner.get();
  for (const GameObject* g = &gameObject(); g; g = g->parentObject())
    if (auto* rb = g->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  btVector3 lo, hi;
  if (sim_->object) {
    sim_->object->getCollisionShape()->getAabb(sim_->object->getWorldTransform(), lo, hi);
  } else if (Rigidbody* rb = sim_->owner.get(); rb && sim_->inCompound && rb->sim().body && sim_->shape) {
    auto it = std::find(rb->sim().children.begin(), rb->sim().children.end(), this);
    // BodyBuilder clears the children and the compound together, so finding the collider here also
    // means the compound exists.
    if (it == rb->sim().children.end()) return {transform().position(), {}};
    btTransform child =
        rb->sim().compound->getChildTransform(static_cast<int>(it - rb->sim().children.begin()));
    // The child pose is relative to the centre of mass, which is where Bullet puts the body's own
    // transform.
    sim_->shape->shape->getAabb(rb->sim().body->getWorldTransform() * child, lo, hi);
  } else {
    return {transform().position(), {}};
  }
  math::Vector3 a = bt::FromBt(lo), b = bt::FromBt(hi);
  return {(a + b) * 0.5f, (b - a) * 0.5f};
}

}  // namespace engine
