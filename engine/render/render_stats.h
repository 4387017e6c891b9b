#pragma once
// Counters of the last drawn frame.
namespace engine {

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int visibleRenderers = 0;
  int culledRenderers = 0;
  int shadowCasters = 0;
  int shadowTriangles = 0;  // drawn into the shadow map (also counted in triangles)
  int instanced = 0;        // renderers drawn in shared instanced calls
  // Mesh pixels shaded (passed the depth test) in the 3D image, over the screen's pixels; counted
  // only when the backend is asked to, and a frame late.
  float shadedPerPixel = 0;
};

}  // namespace engine
