/*
 * Computes centred rows of tiles and sizes their parent around them. LayOut() picks the column
 * count for the parent's width and hands over to Place(), which positions each tile through
 * Position() and then sets the parent's size.
 */
#include "game/ui/tile_grid.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace game {

using engine::math::Vector2;

// Expects 0 <= i < n. With the default grid and n = 6, tile 5 is in row 1, which holds two tiles:
// x = (1 - 0.5) * 400 = 200 and y = -20 - 1.5 * 300 = -470.
Vector2 TileGrid::Position(int i, int n) const {
  const int cols = std::max(1, columns);
  const int row = i / cols;
  const int inRow = std::min(cols, n - row * cols);
  const int col = i % cols;
  const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2) * cell.x;
  const float y = -padding - (static_cast<float>(row) + 0.5f) * cell.y;
  return {x, y};
}

int TileGrid::ColumnsIn(float width) const {
  // A width of 1300 leaves 1260 inside the padding, so three 400-unit columns fit. cell.x must be
  // above zero.
  const int fit = static_cast<int>((width - 2 * padding) / cell.x);
  return std::clamp(fit, 1, std::max(1, columns));
}

void TileGrid::LayOut(engine::GameObject& parent, const std::vector<engine::GameObject*>& tiles) const {
  auto* content = dynamic_cast<engine::RectTransform*>(&parent.transform());
  // A list as wide as its view has as many columns as fit (narrower screens get fewer).
  TileGrid grid = *this;
  if (content && content->anchorMin().x != content->anchorMax().x)
    grid.columns = ColumnsIn(content->rect().width);
  grid.Place(parent, tiles);
}

void TileGrid::Place(engine::GameObject& parent, const std::vector<engine::GameObject*>& tiles) const {
  const int n = static_cast<int>(tiles.size());
  for (int i = 0; i < n; ++i) {
    auto* rt = dynamic_cast<engine::RectTransform*>(&tiles[i]->transform());
    // A skipped tile still uses up its index, so its place stays empty.
    if (!rt) continue;
    rt->SetAnchorMin({0.5f, 1});
    rt->SetAnchorMax({0.5f, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition(Position(i, n));
  }
  auto* content = dynamic_cast<engine::RectTransform*>(&parent.transform());
  if (!content) return;
  const int cols = std::max(1, columns);
  // Division rounded up: 6 tiles in 4 columns need 2 rows. An empty list has none, leaving just
  // the padding.
  const int rows = (n + cols - 1) / cols;
  const int widest = std::min(cols, n);
  Vector2 size = content->sizeDelta();
  // A parent stretched along an axis keeps its stretch there; one with a fixed size fits the tiles.
  if (content->anchorMin().y == content->anchorMax().y)
    size.y = 2 * padding + static_cast<float>(rows) * cell.y;
  if (content->anchorMin().x == content->anchorMax().x)
    size.x = 2 * padding + static_cast<float>(widest) * cell.x;
  content->SetSizeDelta(size);
}

}  // namespace game
