#pragma once
// Base of everything a Ref can observe: game objects and components.
#include <memory>
#include <string>

namespace engine {

class Component;
class GameObject;

// Shared with every Ref to the object; cleared when the object is removed from the world.
struct ObjectLife {
  class Object* object = nullptr;
};

class Object {
 public:
  Object() : life_(std::make_shared<ObjectLife>()) { life_->object = this; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->object = nullptr; }

  const std::shared_ptr<ObjectLife>& life() const { return life_; }
  // Which of the two it is, without a cast: removals and tweens ask for every object they take.
  virtual GameObject* AsGameObject() { return nullptr; }
  virtual Component* AsComponent() { return nullptr; }
  const GameObject* AsGameObject() const { return const_cast<Object*>(this)->AsGameObject(); }
  const Component* AsComponent() const { return const_cast<Object*>(this)->AsComponent(); }
  // True once Destroy was called; the object stays usable until it is removed at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

 protected:
  void MarkRemoved() { life_->object = nullptr; }
  bool destroyPending_ = false;

 private:
  std::shared_ptr<ObjectLife> life_;
  friend class World;
  friend class GameObject;
};

}  // namespace engine
