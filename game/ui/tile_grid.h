#pragma once
// Places tiles that the screens create at run time in rows under their parent (the content of a
// scroll view) and sizes the parent to hold them, so the list scrolls over all of them.
#include <vector>

#include "engine/math/vector2.h"

namespace engine {
class GameObject;
}

namespace game {

struct TileGrid {
  int columns = 4;
  engine::math::Vector2 cell{400, 300};  // canvas units per tile, spacing included
  float padding = 20;                    // canvas units around the grid

  // Tile i of n: rows fill from the top, each row centred, relative to the parent's top centre.
  engine::math::Vector2 Position(int i, int n) const;
  // Anchors every tile to its parent's top centre, places it and sizes the parent to fit.
  // A parent stretched across its view gets no more columns than fit its width.
  void LayOut(engine::GameObject& parent, const std::vector<engine::GameObject*>& tiles) const;
  int ColumnsIn(float width) const;

 private:
  void Place(engine::GameObject& parent, const std::vector<engine::GameObject*>& tiles) const;
};

}  // namespace game
