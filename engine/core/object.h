#pragma once
// Base of everything a Ref can observe: game objects and components.
#include <memory>
#include <string>

namespace engine {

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
