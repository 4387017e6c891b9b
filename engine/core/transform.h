#pragma once
// Position, rotation and scale relative to the parent, and the object hierarchy.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

using math::Matrix4x4;
using math::Quaternion;
using math::Vector2;
using math::Vector3;

enum class Space { World, Self };

class RectTransform;

class Transform : public Component {
 public:
  const char* TypeName() const override { return "Transform"; }
  // The layout's parent checks run every frame: a virtual call instead of a dynamic_cast.
  virtual RectTransform* asRect() { return nullptr; }
  virtual const RectTransform* asRect() const { return nullptr; }

  virtual Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(const Vector3& p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& v, Space space = Space::Self);
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
    LookAt(target.position(), worldUp);
  }

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays; nullptr moves the object to its scene's root.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  // Room for `extra` more children than it has now, for objects a run parents here later (effects,
  // labels), so that parenting them does not allocate in a frame.
  void ReserveChildren(std::size_t extra) { children_.reserve(children_.size() + extra); }
  Transform* GetChild(int i) const;
  // Child by name or by a '/'-separated path of names.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& other) const;

  // Increases on every change of this transform or an ancestor's; cheap change detection.
  std::uint64_t version() const;

 protected:
  void Touch() {
    ++localVersion_;
    if (!stale_) DropWorldPose();
  }
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();

 private:
  friend class GameObject;
  friend class World;
  friend class Scene;
  // Forgets the kept world pose here and below: this transform or an ancestor changed.
  void DropWorldPose();
  // A world pose was kept here: the ancestors' changes must reach this transform again.
  void KeepWorldPose() const {
    for (const Transform* t = this; t && t->stale_; t = t->parent_) t->stale_ = false;
  }

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t localVersion_ = 0;
  // The world position and rotation as last worked out through the parents, kept until this
  // transform or an ancestor changes: most objects are read far more often than they move.
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable bool positionKept_ = false;
  mutable bool rotationKept_ = false;
  // Nothing is kept here or anywhere below, so a change need not walk down from here.
  mutable bool stale_ = true;
};

// Layout rectangle of a UI object, relative to its parent's rectangle.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// UI transform: anchors (fractions of the parent's rectangle), pivot (fraction of its own),
// position of the pivot relative to the anchor point, and the size beyond the anchors' spread.
// Its local position is derived from those and the parent's rectangle.
class RectTransform : public Transform {
 public:
  const char* TypeName() const override { return "RectTransform"; }
  RectTransform* asRect() override { return this; }
  const RectTransform* asRect() const override { return this; }

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Touch();
  }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Touch();
  }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v) {
    pivot_ = v;
    Touch();
  }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Touch();
  }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Touch();
  }

  // Own rectangle in local space (relative to the pivot).
  Rect rect() const;
  Vector3 localPosition() const override;
  void SetLocalPosition(const Vector3& p) override;
  // Depth of the local position, without deriving the rest from the parent's layout.
  float localZ() const { return z_; }

 private:
  Vector2 ParentSize() const;
  Vector2 AnchorReference() const;  // anchor point relative to the parent's pivot
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  float z_ = 0;
};

}  // namespace engine
