#pragma once
// A device that draws the frame (the OpenGL backend in the window player).
namespace engine {

class FontAtlas;
class Renderer;
class SpriteAtlas;
class World;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws the world as the renderer has prepared it (visibility, draw lists).
  virtual void Draw(World& world, Renderer& renderer) = 0;
  // The glyphs and sprites it draws with (the overlay lays texts out by them), if any.
  virtual const FontAtlas* fontAtlas() const { return nullptr; }
  virtual const SpriteAtlas* spriteAtlas() const { return nullptr; }
};

}  // namespace engine
