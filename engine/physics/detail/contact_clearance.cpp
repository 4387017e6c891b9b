#include "engine/physics/detail/contact_clearance.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "engine/core/static_state.h"

namespace engine {

namespace {

// The triangles around the body are gathered this far past its bounds, plus the way it travels
// in kRegionSeconds at its speed, so a bound lasts while the body drives on.
constexpr btScalar kRegionMargin = 0.5f;   // m
constexpr btScalar kRegionSeconds = 0.1f;  // s
constexpr btScalar kMaxRegion = 3.0f;      // m
// A body found too close to take a bound waits this many steps before the next try.
constexpr std::uint64_t kRetrySteps = 5;
constexpr std::uint64_t kForgetSteps = 100;
constexpr std::size_t kTypicalTriangles = 64;
constexpr std::size_t kTypicalPairs = 64;  // body-mesh pairs held at once
constexpr std::size_t kSparePairs = 16;    // entries made up front
// Clearance kept beyond the contact distance, well above the tolerance of Bullet's distance query.
constexpr btScalar kSlack = 0.01f;  // m

struct Shared {
  ContactClearance* current = nullptr;
};
Shared shared;
const bool kReset = StaticState::Register(shared);

// Overlapping by more than rounding on every axis.
bool Overlap(const btVector3& lo, const btVector3& hi, const btVector3& otherLo, const btVector3& otherHi) {
  for (int axis = 0; axis < 3; ++axis)
    if (lo[axis] > otherHi[axis] - kSlack || hi[axis] < otherLo[axis] + kSlack) return false;
  return true;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
         a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

// The largest stretch of a vector by (a - b): bounded by the Frobenius norm of the difference.
btScalar TurnBound(const btMatrix3x3& a, const btMatrix3x3& b) {
  btScalar sum = 0;
  for (int r = 0; r < 3; ++r) sum += (a[r] - b[r]).length2();
  return std::sqrt(sum);
}

}  // namespace

void ContactClearance::Use(ContactClearance* clearance) { shared.current = clearance; }

std::uint64_t ContactClearance::Key(const btBroadphasePair& pair) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pair.m_pProxy0->m_uniqueId)) << 32) |
         static_cast<std::uint32_t>(pair.m_pProxy1->m_uniqueId);
}

void ContactClearance::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                    const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  ContactClearance* self = shared.current;
  const btCollisionObject *body = nullptr, *mesh = nullptr;
  if (!self || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE ||
      !dispatcher.needsCollision(a, b) || !Qualifies(a, b, body, mesh)) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (self->Skip(pair, body, mesh)) {
    ++self->skipped_;
    return;
  }
  // A bound the body has outrun (it left the region, or came near a triangle): one taken anew
  // where the body is now shows whether the search would still find nothing.
  if (self->outrun_ && self->Renew(pair, body, mesh) && self->Skip(pair, body, mesh)) {
    ++self->skipped_;
    return;
  }
  ++self->searched_;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  self->Renew(pair, body, mesh);
}

bool ContactClearance::Qualifies(const btCollisionObject* a, const btCollisionObject* b,
                                 const btCollisionObject*& body, const btCollisionObject*& mesh) {
  auto isMesh = [](const btCollisionObject* o) {
    return o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && o->isStaticObject();
  };
  auto isBody = [](const btCollisionObject* o) {
    if (o->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* c = static_cast<const btCompoundShape*>(o->getCollisionShape());
    for (int i = 0; i < c->getNumChildShapes(); ++i)
      if (!c->getChildShape(i)->isConvex()) return false;
    return c->getNumChildShapes() > 0;
  };
  if (isMesh(b) && isBody(a)) {
    body = a, mesh = b;
    return true;
  }
  if (isMesh(a) && isBody(b)) {
    body = b, mesh = a;
    return true;
  }
  return false;
}

bool ContactClearance::AllEmpty(btCollisionAlgorithm* algorithm, int& count) {
  manifolds_.resize(0);
  algorithm->getAllContactManifolds(manifolds_);
  count = manifolds_.size();
  for (int i = 0; i < count; ++i)
    if (manifolds_[i]->getNumContacts() > 0) return false;
  return true;
}

bool ContactClearance::Skip(const btBroadphasePair& pair, const btCollisionObject* body,
                            const btCollisionObject* mesh) {
  outrun_ = false;
  auto it = bounds_.find(Key(pair));
  if (it == bounds_.end()) return false;
  Bound& bound = it->second;
  bound.step = step_;
  if (!bound.valid) return false;
  const auto* compound = static_cast<const btCompoundShape*>(body->getCollisionShape());
  // The search would change the pair's algorithms or manifolds: a rebuilt shape, a child that
  // leaves the mesh's bounds (its algorithm would be dropped), a contact left to refresh.
  if (pair.m_algorithm != bound.algorithm || compound != bound.bodyShape ||
      compound->getUpdateRevision() != bound.revision || mesh->getCollisionShape() != bound.meshShape ||
      !SamePose(mesh->getWorldTransform(), bound.meshPose)) {
    return false;
  }
  // Bullet drops a child's algorithm when the child's bounds leave the mesh's.
  const btTransform& now = body->getWorldTransform();
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    btVector3 lo, hi;
    compound->getChildShape(i)->getAabb(now * compound->getChildTransform(i), lo, hi);
    if (!Overlap(lo, hi, bound.meshLo, bound.meshHi)) return false;
  }
  int count = 0;
  if (!AllEmpty(pair.m_algorithm, count) || count != bound.manifolds) return false;

  // Every point of the body has moved by at most `move` since the bound was taken, and along a
  // direction n by at most |n . shift| + turn.
  const btVector3 shift = now.getOrigin() - bound.bodyPose.getOrigin();
  const btScalar turn = TurnBound(now.getBasis(), bound.bodyPose.getBasis()) * bound.radius;
  const btScalar move = shift.length() + turn;
  outrun_ = true;
  if (bound.region - move <= bound.reach) return false;
  if (bound.nearestBox - move > bound.reach) return outrun_ = false, true;
  for (const Near& t : bound.triangles) {
    if (t.box - move > bound.reach) continue;
    if (t.plane - std::fabs(t.normal.dot(shift)) - turn > bound.reach) continue;
    return false;
  }
  outrun_ = false;
  return true;
}

bool ContactClearance::Renew(const btBroadphasePair& pair, const btCollisionObject* body,
                             const btCollisionObject* mesh) {
  const std::uint64_t key = Key(pair);
  int count = 0;
  const auto* compound = static_cast<const btCompoundShape*>(body->getCollisionShape());
  auto it = bounds_.find(key);
  if (!pair.m_algorithm || !AllEmpty(pair.m_algorithm, count) || count != compound->getNumChildShapes()) {
    // Touching: no bound until a search finds nothing again (the entry is kept, not reallocated).
    if (it != bounds_.end()) it->second.valid = false, it->second.retry = 0;
    return false;
  }
  const auto& triMesh = *static_cast<const btConcaveShape*>(mesh->getCollisionShape());
  if (it == bounds_.end()) {
    if (spare_.empty()) {
      it = bounds_.try_emplace(key).first;
      it->second.triangles.reserve(kTypicalTriangles);
    } else {
      Bounds::node_type node = std::move(spare_.back());
      spare_.pop_back();
      // As a new entry, keeping the list's room; the poses are written before they are read.
      Bound& b = node.mapped();
      b.algorithm = nullptr;
      b.bodyShape = b.meshShape = nullptr;
      b.revision = b.manifolds = 0;
      b.radius = b.region = b.reach = b.nearestBox = 0;
      b.triangles.clear();
      b.valid = false;
      b.retry = b.step = 0;
      node.key() = key;
      it = bounds_.insert(std::move(node)).position;
    }
  }
  Bound& bound = it->second;
  if (!bound.valid && bound.retry > step_) return false;
  bound.algorithm = pair.m_algorithm;
  bound.bodyShape = compound;
  bound.revision = compound->getUpdateRevision();
  bound.manifolds = count;
  bound.meshShape = &triMesh;
  bound.meshPose = mesh->getWorldTransform();
  triMesh.getAabb(bound.meshPose, bound.meshLo, bound.meshHi);
  bound.bodyPose = body->getWorldTransform();
  bound.step = step_;
  bound.valid = false;
  bound.retry = step_ + kRetrySteps;
  bound.nearestBox = BT_LARGE_FLOAT;
  bound.triangles.clear();

  btVector3 localLo, localHi;
  compound->getAabb(btTransform::getIdentity(), localLo, localHi);
  bound.radius = 0;
  for (int i = 0; i < 8; ++i) {
    const btVector3 corner((i & 1) ? localHi.x() : localLo.x(), (i & 2) ? localHi.y() : localLo.y(),
                           (i & 4) ? localHi.z() : localLo.z());
    bound.radius = std::max(bound.radius, corner.length());
  }
  btScalar threshold = 0;
  for (int i = 0; i < manifolds_.size(); ++i)
    threshold = std::max(threshold, manifolds_[i]->getContactBreakingThreshold());
  bound.reach = triMesh.getMargin() + threshold + kSlack;

  btScalar speed = 0;
  if (const btRigidBody* rb = btRigidBody::upcast(body))
    speed = rb->getLinearVelocity().length() + rb->getAngularVelocity().length() * bound.radius;
  bound.region = std::min(kRegionMargin + speed * kRegionSeconds, kMaxRegion);

  // The region around the body's bounds, in the mesh's frame.
  btVector3 lo, hi;
  compound->getAabb(bound.bodyPose, lo, hi);
  const btVector3 grow(bound.region, bound.region, bound.region);
  lo -= grow;
  hi += grow;
  const btTransform toMesh = bound.meshPose.inverse();
  btVector3 meshLo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), meshHi = -meshLo;
  for (int i = 0; i < 8; ++i) {
    const btVector3 p =
        toMesh(btVector3((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z()));
    meshLo.setMin(p);
    meshHi.setMax(p);
  }

  struct Child {
    const btConvexShape* shape;
    btTransform pose, inverse;
    btVector3 lo, hi;  // own bounds, margin included
  };
  Child children[8];
  const int n = compound->getNumChildShapes();
  if (n > 8) return false;
  for (int i = 0; i < n; ++i) {
    Child& c = children[i];
    c.shape = static_cast<const btConvexShape*>(compound->getChildShape(i));
    c.pose = bound.bodyPose * compound->getChildTransform(i);
    c.inverse = c.pose.inverse();
    c.shape->getAabb(btTransform::getIdentity(), c.lo, c.hi);
  }

  struct Collect : btTriangleCallback {
    const Child* children;
    int count;
    btTransform meshPose;
    btScalar reach;
    std::vector<Near>* out;
    bool tooClose = false;
    void processTriangle(btVector3* local, int, int) override {
      if (tooClose) return;
      btVector3 v[3] = {meshPose(local[0]), meshPose(local[1]), meshPose(local[2])};
      btVector3 normal = (v[1] - v[0]).cross(v[2] - v[0]);
      const btScalar len = normal.length();
      normal = len > btScalar(1e-12) ? normal / len : btVector3(0, 0, 0);
      const btScalar offset = normal.dot(v[0]);
      Near near{normal, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
      for (int i = 0; i < count; ++i) {
        const Child& c = children[i];
        btScalar plane = -BT_LARGE_FLOAT;
        if (len > btScalar(1e-12)) {
          const btVector3 along = normal * c.pose.getBasis();
          const btScalar nearest = normal.dot(c.pose(c.shape->localGetSupportingVertex(-along))) - offset;
          const btScalar farthest = normal.dot(c.pose(c.shape->localGetSupportingVertex(along))) - offset;
          plane = std::max(nearest, -farthest);
        }
        btVector3 tLo = c.inverse(v[0]), tHi = tLo;
        for (int k = 1; k < 3; ++k) {
          const btVector3 u = c.inverse(v[k]);
          tLo.setMin(u);
          tHi.setMax(u);
        }
        btScalar box = -BT_LARGE_FLOAT;
        for (int axis = 0; axis < 3; ++axis)
          box = std::max({box, tLo[axis] - c.hi[axis], c.lo[axis] - tHi[axis]});
        near.plane = std::min(near.plane, plane);
        near.box = std::min(near.box, box);
      }
      if (std::max(near.plane, near.box) <= reach) {
        tooClose = true;
        return;
      }
      nearestBox = std::min(nearestBox, near.box);
      out->push_back(near);
    }
    btScalar nearestBox = BT_LARGE_FLOAT;
  } collect;
  collect.children = children;
  collect.count = n;
  collect.meshPose = bound.meshPose;
  collect.reach = bound.reach;
  collect.out = &bound.triangles;
  triMesh.processAllTriangles(&collect, meshLo, meshHi);
  bound.valid = !collect.tooClose;
  bound.nearestBox = collect.nearestBox;
  return bound.valid;
}

void ContactClearance::EndStep() {
  // A pair not met for a while has left the broadphase (or sleeps): its entry goes. Kept a little
  // longer than that, so pairs that pause and resume do not allocate anew.
  for (auto it = bounds_.begin(); it != bounds_.end();) {
    if (step_ - it->second.step < kForgetSteps) {
      ++it;
      continue;
    }
    auto next = std::next(it);
    spare_.push_back(bounds_.extract(it));
    it = next;
  }
  ++step_;
}

ContactClearance::ContactClearance() {
  bounds_.reserve(kTypicalPairs);
  spare_.reserve(kTypicalPairs);
  // Entries made with the world for the first pairs a run brings (props knocked onto the road):
  // the first of them would otherwise allocate in its frame.
  Bounds made;
  for (std::uint64_t k = 0; k < kSparePairs; ++k)
    made.try_emplace(k).first->second.triangles.reserve(kTypicalTriangles);
  while (!made.empty()) spare_.push_back(made.extract(made.begin()));
}

}  // namespace engine
