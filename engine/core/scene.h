#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: a named set of root objects. Loading from files is the SceneManager's job.
class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // Room for `extra` more root objects than it has now (objects a run moves to the root later).
  void ReserveRoots(std::size_t extra) { roots_.reserve(roots_.size() + extra); }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  int handle_ = 0;
  bool loaded_ = true;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
