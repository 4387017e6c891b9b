#pragma once
// Turns the scene's UI and world-space sprites into the renderer's draw lists at the start of
// every drawn frame: canvases into the screen overlay (at the current drawable size), text
// meshes, sprite renderers and particles into billboards. Reuses its buffers between frames.
#include <cstdint>
#include <vector>

#include "engine/render/ui_canvas_walker.h"

namespace engine {

class BillboardList;
class FontAtlas;
class ParticleSystem;
class Renderer;
class SpriteAtlas;
class SpriteRenderer;
class TextMesh;
class UiDrawList;
class World;

class UiDrawBridge {
 public:
  // Appends this frame's overlay and billboards to the renderer's lists.
  void Build(World& world, Renderer& renderer);

  // Glyph metrics (best fit) and sprite sizes (preserveAspect, sprite billboards). Unset, the
  // attached OpenGL backend's atlases are used; with neither, best fit only bounds the height
  // and sprites keep their rects. The atlases must outlive their use here.
  void SetMetrics(const FontAtlas* fonts, const SpriteAtlas* sprites) {
    fonts_ = fonts;
    sprites_ = sprites;
  }

 private:
  // The largest whole canvas size in [minSize, maxSize] at which the text, wrapped at word
  // boundaries, fits its box (minSize when none does).
  int BestFitSize(const UiDrawOp& op, const FontAtlas* fonts);
  void AddOverlay(UiDrawList& list, const FontAtlas* fonts);
  void AddBillboards(World& world, BillboardList& list, const SpriteAtlas* sprites);
  bool Fits(float size, bool bold, float width, float height, const FontAtlas& fonts) const;

  const FontAtlas* fonts_ = nullptr;
  const SpriteAtlas* sprites_ = nullptr;
  UiCanvasWalker walker_;
  std::vector<std::uint32_t> codepoints_;
  std::vector<SpriteRenderer*> spriteRenderers_;
};

}  // namespace engine
