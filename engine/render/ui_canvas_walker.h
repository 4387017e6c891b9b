#pragma once
// Walks the active root canvases in draw order (sorting order, then hierarchy order) and lists
// what every visible Image and Text draws for a screen of a given size: laid out exactly as the
// pointer sees it, faded by canvas groups, cut by RectMask2D. Each object's UI parts come from
// UiParts, so the walk tests no component's type. Buffers are reused between frames.
#include <vector>

#include "engine/render/ui_draw_op.h"
#include "engine/ui/ui_math.h"

namespace engine {

class GameObject;
class Image;
class SpriteAtlas;
class Text;
class UiParts;
class World;

class UiCanvasWalker {
 public:
  // Replaces ops() and clips() with this frame's overlay. `sprites` gives sprite proportions for
  // preserveAspect; without it images fill their rects.
  void Collect(World& world, float screenWidth, float screenHeight, const SpriteAtlas* sprites);

  const std::vector<UiDrawOp>& ops() const { return ops_; }
  const std::vector<Rect>& clips() const { return clips_; }

 private:
  void Visit(GameObject& go, const UIFrame& frame, float alpha, int clip);
  void AddImage(const Image& image, const UIFrame& frame, float alpha, int clip);
  void AddText(const Text& text, const UIFrame& frame, float alpha, int clip);
  // False when the rect is empty or lies wholly outside the clip.
  bool Visible(const Rect& r, int clip) const;

  std::vector<UiDrawOp> ops_;
  std::vector<Rect> clips_;
  const SpriteAtlas* sprites_ = nullptr;
  const UiParts* parts_ = nullptr;
};

}  // namespace engine
