#pragma once
// Sorts a list of renderers into those drawn together in one instanced call (the same one-part
// mesh, colour and kind of shadows, two or more of them) and those drawn one by one, each keeping
// the place of its first renderer in the list as its rank. Its lists keep their room from frame
// to frame, so a steady frame groups without going to the heap.
#include <cstddef>
#include <vector>

#include "engine/math/color.h"

namespace engine {

class Mesh;
class MeshRenderer;

class InstanceGrouping {
 public:
  struct Key {
    const Mesh* mesh = nullptr;
    math::Color color;
    int shadows = 0;  // the mesh program's kind of shadows
  };
  struct Group {
    Key key;
    std::size_t rank = 0;              // place of its first member in the list
    std::size_t first = 0, count = 0;  // its members in members()
  };

  // Starts a list; renderers are added in its order.
  void Clear();
  // The next renderer of the list, drawn one by one whatever its neighbours.
  void AddSingle(MeshRenderer* r);
  // The next renderer of the list, drawn with those of the same key.
  void Add(MeshRenderer* r, const Key& key);
  // Makes the groups (by rank) and the renderers drawn one by one (by rank): a group of one is
  // cheaper as a plain draw.
  void Finish();

  const std::vector<Group>& groups() const { return groups_; }
  const std::vector<MeshRenderer*>& members() const { return members_; }
  const std::vector<MeshRenderer*>& singles() const { return singles_; }
  const std::vector<std::size_t>& singleRanks() const { return singleRanks_; }

 private:
  struct Entry {
    Key key;
    MeshRenderer* renderer = nullptr;
    bool single = false;
  };
  static bool Before(const Key& a, const Key& b);
  static bool Same(const Key& a, const Key& b) { return !Before(a, b) && !Before(b, a); }

  std::vector<Entry> entries_;
  std::vector<std::size_t> order_;  // of the entries to group, by key then rank
  std::vector<Group> groups_;
  std::vector<MeshRenderer*> members_, singles_;
  std::vector<std::size_t> singleRanks_;
};

}  // namespace engine
