/*
 * Turns the ground contacts of followed wheels into flat quads in one shared mesh. Follow opens or
 * extends a trail for a wheel, Update samples its contact point each frame, and AddSegment writes
 * a quad once the wheel has moved far enough. next_ is the slot to write and count_ the number of
 * slots in use; when the ring is full, writing goes on over the oldest quads.
 */
#include "engine/fx/tire_marks.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

using math::Vector3;

namespace {
const auto kReg = ComponentType<TireMarks>("TireMarks").Field("color", &TireMarks::color);
const bool kReset = StaticState::Register(TireMarks::shared);
}  // namespace

TireMarks& TireMarks::Main() {
  if (TireMarks* m = shared.main.get()) return *m;
  GameObject* go = GameObject::Create("tire marks");
  return *go->AddComponent<TireMarks>();
}

void TireMarks::Awake() {
  // The first instance claims the shared slot, which is what Main returns later. OnDestroy empties
  // the slot only if this instance holds it.
  if (!shared.main) shared.main = this;
  auto* filter = gameObject().GetComponent<MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<MeshFilter>();
  mesh_ = std::make_shared<Mesh>();
  // The ring's full size up front: laying marks never allocates.
  mesh_->positions.reserve(kMaxSegments * 4);
  mesh_->normals.reserve(kMaxSegments * 4);
  mesh_->colors.reserve(kMaxSegments * 4);
  mesh_->indices.reserve(kMaxSegments * 6);
  trails_.reserve(kTrailsKept);
  filter->SetSharedMesh(mesh_);
  auto* renderer = gameObject().GetComponent<MeshRenderer>();
  if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
  renderer->castShadows = false;
}

void TireMarks::OnDestroy() {
  if (shared.main == this) shared.main.reset();
}

void TireMarks::Follow(WheelCollider* wheel, float seconds, float width) {
  if (!wheel || seconds <= 0 || width <= 0) return;
  for (Trail& t : trails_)
    if (t.wheel == wheel) {
      // A repeated call can lengthen a trail but not shorten it: 0.5 s asked with 2 s left keeps 2
      // s. The width is that of the latest call.
      t.remaining = std::max(t.remaining, seconds);
      t.width = width;
      return;
    }
  trails_.push_back({wheel, seconds, width, false, {}});
}

void TireMarks::AddSegment(const Vector3& from, const Vector3& to, const Vector3& normal, float width) {
  const Vector3 along = to - from;
  const Vector3 up = normal.normalized();
  Vector3 side = Vector3::Cross(up, along);
  // Zero when the step has no length or runs along the normal. There is no sideways direction
  // then, so no quad is laid.
  if (side.sqrMagnitude() < 1e-8f) return;
  side = side.normalized() * (width * 0.5f);
  const Vector3 lift = up * kLift;
  const Vector3 corners[4] = {from - side + lift, from + side + lift, to + side + lift, to - side + lift};
  const std::size_t v = static_cast<std::size_t>(next_) * 4;
  // True only while filling. After 240 segments next_ wraps to 0 while count_ stays at 240, so the
  // next quad overwrites vertices 0 to 3 and the indices are left as they are.
  if (next_ == count_) {
    // Still filling the ring: the quad gets its own vertices and indices.
    mesh_->positions.resize(v + 4);
    mesh_->normals.resize(v + 4);
    mesh_->colors.resize(v + 4);
    const auto b = static_cast<std::uint32_t>(v);
    // Wound like the other meshes' fronts, so the quad faces up and is not culled.
    mesh_->indices.insert(mesh_->indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    ++count_;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    mesh_->positions[v + i] = corners[i];
    mesh_->normals[v + i] = up;
    mesh_->colors[v + i] = color;
  }
  next_ = (next_ + 1) % kMaxSegments;
  mesh_->MarkChanged();
}

void TireMarks::Update() {
  const float dt = Time::deltaTime();
  for (Trail& t : trails_) {
    t.remaining -= dt;
    WheelHit hit;
    WheelCollider* wheel = t.wheel.get();
    if (!wheel || !wheel->GetGroundHit(hit)) {
      t.started = false;  // a hop breaks the streak
      continue;
    }
    if (!t.started) {
      // The first contact only stores a starting point; a quad needs two.
      t.started = true;
      t.last = hit.point;
      continue;
    }
    // The old point is kept, so short steps add up: at 0.2 m per frame the first is skipped and
    // the second lays one quad of 0.4 m.
    if (Vector3::Distance(t.last, hit.point) < kMinSegment) continue;
    AddSegment(t.last, hit.point, hit.normal, t.width);
    t.last = hit.point;
  }
  // Removed after the loop, so a trail can still lay a quad in the frame its time runs out.
  std::erase_if(trails_, [](const Trail& t) { return t.remaining <= 0 || !t.wheel; });
}

}  // namespace engine
