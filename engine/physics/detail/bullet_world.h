#pragma once
// The Bullet objects of one physics world, with our broadphase filter, debug drawer and ray query.
// Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/physics/detail/bullet_block_pool.h"
#include "engine/physics/detail/contact_clearance.h"
#include "engine/physics/detail/resting_world.h"
#include "engine/physics/detail/sim_state.h"

namespace engine {

class Physics;
class WheelGroundCache;
struct RaycastHit;

// The user pointer of a collision object we created.
PhysicsObjectInfo* InfoOf(const btCollisionObject* o);
// The layer an object's pairs are filtered with.
int LayerOf(const PhysicsObjectInfo& info);
// The collider behind a compound child index (or the single collider of a loose object).
Collider* ChildCollider(const PhysicsObjectInfo& info, int childIndex);
btTransform Translation(const math::Vector3& v);

class BulletWorld {
 public:
  explicit BulletWorld(Physics& physics);
  ~BulletWorld();

  // Nearest non-trigger hit on the mask's layers, skipping the given objects. With `near`, the
  // meshes it holds are tested from its triangles when the ray lies inside its box.
  bool Cast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
            std::uint32_t layerMask, RaycastHit& hit, const btCollisionObject* const* skip = nullptr,
            int skipCount = 0, const WheelGroundCache* near = nullptr);
  // One internal step of h seconds.
  void Step(float h);
  // After the last internal step of a fixed step.
  void EndStep() { clearance_.EndStep(); }
  const ContactClearance& clearance() const { return clearance_; }
  // Takes an object out of the broadphase and puts it back, so every pair it is in is found and
  // filtered anew.
  void Reinsert(btCollisionObject* obj);
  // A trigger standing in the world sleeps, so Bullet does not work its unchanged bounds out again
  // every internal step; it is given them again instead, which keeps it among the broadphase's
  // moving proxies as Bullet's own refresh did (the order in which pairs are met stays the same).
  void KeepStanding(btCollisionObject* obj);

  btDiscreteDynamicsWorld& world() { return world_; }
  RestingWorld& restingWorld() { return world_; }
  btCollisionDispatcher& dispatcher() { return dispatcher_; }

 private:
  struct Filter : btOverlapFilterCallback {
    Physics* physics = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  struct Drawer : btIDebugDraw {
    Physics* physics = nullptr;
    int mode = DBG_DrawWireframe | DBG_DrawContactPoints;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int, const btVector3&) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
  };

  // Bullet's, except that a sleeping trigger (one standing in the world) still meets sleeping
  // bodies, as it did awake: a parked car drives into it.
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  };

  // First, so that what this world's Bullet objects allocate comes from the block pool.
  struct PoolInstall {
    PoolInstall() { bullet_block_pool::Install(); }
  } poolInstall_;
  // Declared before the world so they outlive it.
  Filter filter_;
  Drawer drawer_;
  // Bullet's pools start at 4,096 contact manifolds and pair algorithms (4.4 MB, every element
  // written when the pool is made); the busiest level holds under 50 manifolds and 90 algorithms.
  // A pool that runs out hands out heap memory instead, so this only bounds the kept room.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }
  btDefaultCollisionConfiguration config_{PoolSizes()};
  Dispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  RestingWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  ContactClearance clearance_;
};

}  // namespace engine
