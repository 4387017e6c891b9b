#pragma once
// Places tiles that the screens create at run time in rows under their parent (the content of a
// scroll view) and sizes the parent to hold them, so the list scrolls over all of them.
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/vector2.h"

namespace game {

// A tile built from `tmpl` under `parent` and given a name scripts can use; null, logged and
// nothing left behind when the template lacks the tile's component T.
template <typename T>
T* NewTile(const engine::TemplateRef& tmpl, engine::GameObject& parent, const std::string& name) {
  engine::GameObject* go = engine::Instantiate(tmpl, &parent.transform());
  T* tile = go ? go->GetComponent<T>() : nullptr;
  if (!tile) {
    engine::Log::Error(
        "'{}': cannot build the tile '{}' from the template '{}' (missing, or without its "
        "tile component)",
        parent.Path(), name, tmpl.path);
    if (go) engine::DestroyImmediate(go);
    return nullptr;
  }
  go->name = name;
  return tile;
}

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
