/*
 * Computes poses through the parent chain and edits the object tree. Only local values are
 * authoritative: the world setters convert their argument into the parent's space and store the
 * result through the local setters, which raise the change counter and drop poses kept below.
 * World position and rotation are worked out on first read and kept until then. SetParent moves an
 * object between child lists and scene roots, then settles its active state. RectTransform derives
 * its local position and size from the rectangles above it instead of storing them.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  // Normalised on the way in, so that repeated products do not let the length drift and distort
  // points turned by it.
  localRotation_ = q.normalized();
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition(), localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// Relies on one rule: a transform that is not stale has no stale ancestor, because KeepWorldPose
// clears the flag upwards. A stale child therefore has nothing kept below it and its subtree can
// be skipped, which makes repeated moves without reads cheap.
void Transform::DropWorldPose() {
  stale_ = true;
  positionKept_ = rotationKept_ = false;
  for (Transform* c : children_)
    if (!c->stale_) c->DropWorldPose();
}

Vector3 Transform::position() const {
  if (!positionKept_) {
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition()) : localPosition();
    positionKept_ = true;
    KeepWorldPose();
  }
  return worldPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  // The world point is expressed in the parent's space first; a root has no parent, so its world
  // and local positions are the same.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  if (!rotationKept_) {
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
    rotationKept_ = true;
    KeepWorldPose();
  }
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

// Multiplies the scales axis by axis and ignores rotations between the levels: 2 under a parent of
// 3 gives 6 on that axis.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  return s;
}

// Scale, then rotate, then move, then the same in the parent. InverseTransformPoint undoes these
// steps in the opposite order, starting from the topmost ancestor. With position 10 and scale 2 on
// an unrotated root, local 2 becomes 14 and comes back as 2.
Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 local = localRotation_ * Vector3::Scale(p, localScale_) + localPosition();
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 v = Quaternion::Inverse(localRotation_) * (inParent - localPosition());
  // An axis with scale 0 has no inverse; it yields 0 rather than an infinity that would spread
  // into stored positions.
  auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {safe(v.x, localScale_.x), safe(v.y, localScale_.y), safe(v.z, localScale_.z)};
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 local = localRotation_ * Vector3::Scale(v, localScale_);
  return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
  Vector3 r = Quaternion::Inverse(localRotation_) * inParent;
  auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {safe(r.x, localScale_.x), safe(r.y, localScale_.y), safe(r.z, localScale_.z)};
}

void Transform::Translate(const Vector3& v, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(v) : v));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world branch multiplies on
    // the left to turn about the world's.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
  } else {
    SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
  }
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // A target closer than a millionth of a unit gives no usable direction, so the rotation is left
  // as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Walks up from the new parent, which also catches parenting an object to itself. A cycle would
  // make the upward loops and recursions here endless.
  for (Transform* t = newParent; t; t = t->parent_) {
    if (t == this) {
      Log::Error("cannot parent '{}' under its own descendant", name());
      return;
    }
  }
  GameObject& go = gameObject();
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  // The world pose has to be read while the old parent is still linked.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (go.scene_) {
    auto& roots = go.scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), &go), roots.end());
  }
  parent_ = newParent;
  // Poses kept here and below went through the old parent.
  if (!stale_) DropWorldPose();
  go.world().TouchHierarchy();
  Scene* scene = go.scene_;
  if (newParent) {
    newParent->children_.push_back(this);
    scene = newParent->gameObject().scene_;
  } else {
    // A detached object stays in its scene; one that had none joins the active scene.
    if (!scene) scene = go.world().activeScene();
    if (scene) scene->roots_.push_back(&go);
  }
  // The whole subtree changes scene with its top object, but only the top is listed among the
  // roots.
  std::function<void(GameObject*)> setScene = [&](GameObject* g) {
    g->scene_ = scene;
    for (Transform* c : g->transform_->children_) setScene(&c->gameObject());
  };
  setScene(&go);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // Divides the old world scale by the new parent's: 6 under a parent of 2 becomes a local 3. A
    // parent axis of 0 leaves the world value unchanged as the local one.
    auto safe = [](float a, float s) { return s != 0 ? a / s : a; };
    SetLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
  }
  Touch();
  // An object under construction gets no activation calls from being parented.
  if (go.constructing_) return;
  // Moving under an inactive parent deactivates; under an active one may activate.
  const bool was = go.activeInHierarchy_;
  const bool parentActive = !parent_ || parent_->gameObject().activeInHierarchy_;
  const bool now = parentActive && go.activeSelf_;
  if (was && !now) {
    go.RecomputeActive(parentActive);
    go.Deactivate();
  } else if (!was && now) {
    go.RecomputeActive(parentActive);
    go.Activate();
  }
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) {
    Log::Error("child index {} out of range on '{}' ({} children)", i, name(), childCount());
    return nullptr;
  }
  return children_[static_cast<std::size_t>(i)];
}

// Looks one level down per name and takes the first child that matches, without trying later
// siblings of the same name if the rest of the path fails. For "a/b" it finds child a, then b
// among a's children.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  std::size_t start = 0;
  while (cur && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (!parent_) {
    const GameObject& go = gameObject();
    if (!go.scene_) return 0;
    auto& roots = go.scene_->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), &go) - roots.begin());
  }
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The object is taken out before the index is clamped and applied, so the index counts places
// among the other siblings: in a, b, c, moving a to 1 gives b, a, c. Root objects are left where
// they are.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Far beyond a real child count; the clamp turns it into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Summing the counters up the chain lets a child notice an ancestor's change without the ancestor
// having to visit it.
std::uint64_t Transform::version() const {
  std::uint64_t v = localVersion_;
  for (Transform* t = parent_; t; t = t->parent_) v += t->localVersion_;
  return v;
}

// ---------------------------------------------------------------- RectTransform

Vector2 RectTransform::ParentSize() const {
  // Without a RectTransform parent the size is zero, so the anchors add nothing and sizeDelta
  // alone sets the size.
  if (Transform* t = parent(); RectTransform* p = t ? t->asRect() : nullptr) return p->rect().size();
  return {0, 0};
}

// In a parent 200 wide, anchors 0 and 1 with a sizeDelta of -20 give a width of 180; a pivot of
// 0.5 then puts the left edge at -90.
Rect RectTransform::rect() const {
  Vector2 ps = ParentSize();
  Vector2 size{ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
               ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
  Transform* t = parent();
  RectTransform* p = t ? t->asRect() : nullptr;
  if (!p) return {0, 0};
  Rect pr = p->rect();
  // The pivot picks the point between the two anchors. Anchors 0 and 1 with pivot 0.25 give 0.25,
  // which in a 200 wide parent with a centred pivot lies at -100 + 50 = -50.
  Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
            anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector3 RectTransform::localPosition() const {
  Vector2 ref = AnchorReference();
  return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, z_};
}

// Solves localPosition() for the anchored position, so the layout values remain the single source
// of the position.
void RectTransform::SetLocalPosition(const Vector3& p) {
  Vector2 ref = AnchorReference();
  anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
  z_ = p.z;
  Touch();
}

}  // namespace engine
