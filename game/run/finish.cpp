/*
 * Ends a run from trigger volumes: entering the finish wins at once, entering a falling zone loses
 * after a delay. Both triggers accept only colliders on the vehicle layer and hand the result to
 * GameManager::GameOver, whose flags they read first because it does not check them itself. After
 * a win, Finish::Update waits, starts the effects once and from then on keeps the confetti over
 * the truck.
 */
#include "game/run/finish.h"

#include "engine/core/layers.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/audio/audio_manager.h"
#include "game/props/confetti_container.h"
#include "game/run/game_manager.h"
#include "game/vehicle/vehicle.h"

namespace game {

// Finish befriends this struct because ins_ is private and the initializer below could not reach
// it.
struct FinishStatics {
  static bool Register() { return engine::StaticState::Register(Finish::ins_); }
};

namespace {
const bool kReset = FinishStatics::Register();
const auto kRegFinish = engine::ComponentType<Finish>("Finish")
                            .Field("target", &Finish::target)
                            .Field("endFlag", &Finish::endFlag)
                            .Field("particleParent", &Finish::particleParent);
const auto kRegDead = engine::ComponentType<DeadTrigger>("DeadTrigger");

// The body's object decides: a wheel or bumper collider belongs to the truck it is mounted on.
bool IsTruck(engine::Collider& other) {
  engine::Rigidbody* body = other.attachedRigidbody();
  const engine::GameObject& g = body ? body->gameObject() : other.gameObject();
  return g.layer() == engine::layers::Vehicle;
}
}  // namespace

void Finish::Awake() { ins_ = this; }

engine::math::Vector3 Finish::FinishPosition() const {
  return endFlag ? endFlag->transform().position() : transform().position();
}

// Leaves box untouched when it returns false. A finish without usable meshes is also marked as
// measured, so later calls do not search the children again.
bool Finish::ArchBox(engine::Aabb& box) {
  if (!archMeasured) {
    // The arch stands still, so it is measured once.
    archMeasured = true;
    const engine::math::Matrix4x4 toFinish = transform().worldToLocalMatrix();
    for (auto* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
      auto* f = r->GetComponent<engine::MeshFilter>();
      if (!f || !f->sharedMesh() || f->sharedMesh()->vertexCount() == 0) continue;
      // From the mesh's own frame straight into the finish's, so the turned arch stays a tight box.
      const engine::Aabb local =
          f->sharedMesh()->bounds().Transformed(toFinish * r->transform().localToWorldMatrix());
      // The first mesh seeds the box; otherwise the default box would be merged in and could
      // stretch it.
      if (!hasArch) archBox = local;
      archBox.Encapsulate(local.min);
      archBox.Encapsulate(local.max);
      hasArch = true;
    }
  }
  if (hasArch) box = archBox;
  return hasArch;
}

void Finish::OnTriggerEnter(engine::Collider& other) {
  // A run that has ended stays ended: a lost truck rolling on into the finish wins nothing.
  if (!IsTruck(other) || GameManager::shared.GameWin || GameManager::shared.GameLose) return;
  // GameOver sets GameWin before it returns, so the truck's next collider to enter stops at the
  // check above.
  if (GameManager* gm = GameManager::Ins()) gm->GameOver(true);
}

void Finish::Update() {
  if (!GameManager::shared.GameWin) return;
  delay += engine::Time::deltaTime();
  // Time counts only after the win. Once blockAnim is set this test passes each frame, and only
  // the confetti placement below still runs.
  if (delay <= kCelebrationDelay && !blockAnim) return;
  if (!blockAnim) {
    blockAnim = true;
    for (auto* ps : gameObject().GetComponentsInChildren<engine::ParticleSystem>(true)) {
      ps->gameObject().SetActive(true);
    }
    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::truckLvlCompleted, 1);
    if (!particleParent)
      if (auto* c = gameObject().GetComponentInChildren<ConfettiContainer>(true))
        particleParent = &c->gameObject();
    if (particleParent) particleParent->SetActive(true);
  }
  if (Vehicle* v = Vehicle::Ins(); v && particleParent) {
    engine::Transform& p = particleParent->transform();
    const engine::math::Vector3 at = v->transform().position();
    // Only x and z follow the truck; the container keeps its own height.
    p.SetPosition({at.x, p.position().y, at.z});
  }
}

void DeadTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!IsTruck(other) || triggered) return;
  // Set before the delay, so further colliders of the same truck do not queue a second loss.
  triggered = true;
  Invoke([this] { Dead(); }, kDelay);
}

void DeadTrigger::Dead() {
  // The run may have been won, lost or paused during the delay; the loss is then dropped.
  if (!GameManager::RunLive()) return;
  if (GameManager* gm = GameManager::Ins()) gm->GameOver(false, LoseReason::Fell);
}

}  // namespace game
