#include "engine/physics/collider.h"

#include <algorithm>
#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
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
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Collider::Collider() : id_(gNextColliderId++) {}

Collider::~Collider() {
  if (registered_) {
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveCollider(this);
  }
}

void Collider::OnEnable() { world().Get<Physics>().AddCollider(this); }

void Collider::OnDisable() {
  if (registered_)
    if (auto* p = world().Find<Physics>()) p->RemoveCollider(this);
}

void Collider::OnDestroy() { OnDisable(); }

Rigidbody* Collider::attachedRigidbody() const {
  if (registered_) return owner_.get();
  for (const GameObject* g = &gameObject(); g; g = g->parentObject())
    if (auto* rb = g->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  btVector3 lo, hi;
  if (object_) {
    object_->getCollisionShape()->getAabb(object_->getWorldTransform(), lo, hi);
  } else if (Rigidbody* rb = owner_.get(); rb && inCompound_ && rb->body_ && shape_) {
    auto it = std::find(rb->children_.begin(), rb->children_.end(), this);
    if (it == rb->children_.end()) return {transform().position(), {}};
    btTransform child = rb->compound_->getChildTransform(static_cast<int>(it - rb->children_.begin()));
    shape_->getAabb(rb->body_->getWorldTransform() * child, lo, hi);
  } else {
    return {transform().position(), {}};
  }
  math::Vector3 a = bt::FromBt(lo), b = bt::FromBt(hi);
  return {(a + b) * 0.5f, (b - a) * 0.5f};
}

}  // namespace engine
