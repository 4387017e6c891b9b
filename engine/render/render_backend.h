#pragma once
// A device that draws the frame (the OpenGL backend in the window player).
namespace engine {

class Renderer;
class World;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws the world as the renderer has prepared it (visibility, draw lists).
  virtual void Draw(World& world, Renderer& renderer) = 0;
};

}  // namespace engine
