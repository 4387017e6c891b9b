#pragma once
// Keeps the scenery's shadow map from frame to frame as a window onto an endless grid of texels
// fixed in the light's view: the map holds grid texel g at g modulo its size (it wraps around), so
// when the area the shadows are wanted for moves on, the texels it leaves behind are the ones the
// newly covered strips take, and only those strips are drawn, a share a frame, instead of a whole
// map. Depth is measured along the light from a level plane (the world's height, scaled), so it
// does not change as the area slides over flat ground; only a climb or a drop past a band moves the
// plane and draws everything again. While strips are owed, look-ups are limited to the texels that
// still hold what the window shows (the old window and the new one both cover the wanted area, so
// their overlap does too). Anything else (the scenery, the light, the map's size or the wanted
// radius changed, a jump further than a step) draws the whole window at once.
#include <cstdint>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/texel_rect.h"

namespace engine {

class ShadowCache {
 public:
  // A step of the grid the window moves by, as a share of the wanted radius.
  static constexpr float kGridShare = 0.2f;
  // The covered radius is rounded up to one of this many steps per doubling.
  static constexpr float kRadiusSteps = 4;
  // The window moves on once the focus is this share of a step past its middle (more than half a
  // step, so a focus waiting on the border between two steps does not move it to and fro).
  static constexpr float kMoveShare = 0.6f;
  // How far (in half-extents along the light) the focus may climb or drop before the depth plane
  // moves.
  static constexpr float kDepthBand = 0.5f;
  // Frames the newly covered strips are drawn over.
  static constexpr int kStripFrames = 4;

  enum class Action {
    Keep,    // the map stays; strips still owed are drawn on
    Redraw,  // draw the whole window now (the map's grid texels are window() itself)
    Move,    // the window moved on: the strips it newly covers are owed (TakeStrips)
  };

  // This frame's light view for shadows within `radius` of `focus`, along the unit `lightDir`, in a
  // map of `size` texels. `staticVersion` changes whenever the set of static casters does.
  Action Update(const math::Vector3& lightDir, const math::Vector3& focus, float radius, int size,
                std::uint64_t staticVersion);
  // Forgets the drawn map: the next Update draws again.
  void Invalidate();

  // The light's view of the texels look-ups may read (clip x and y -1 to 1 across covered()).
  const math::Matrix4x4& viewProjection() const { return coverVP_; }
  // Grid texels holding what the window shows, and the window the map is being brought to.
  const TexelRect& covered() const { return covered_; }
  const TexelRect& window() const { return window_; }
  int size() const { return size_; }
  // For look-ups: a point at p (0 to 1 across covered()) is at texture coordinates
  // out[0..1] + p * out[2..3] of the repeating map.
  void WrapTransform(float out[4]) const;

  // Whether strips are owed, and this frame's share of them in grid texels (all of them when the
  // focus has come too near the covered edge). Once the last is taken the whole window is covered:
  // draw them before looking up.
  bool owesStrips() const { return !strips_.empty(); }
  void TakeStrips(std::vector<TexelRect>& out);

  // A block of grid texels split where the map wraps: each piece lies within one repeat (tile) of
  // the map, at `map` in its texels.
  struct Piece {
    TexelRect map;
    int tileX = 0, tileY = 0;
  };
  void Pieces(const TexelRect& grid, std::vector<Piece>& out) const;
  // The view that draws a piece's tile into the map (scissor to the piece), and the view of the
  // piece alone (to cull with).
  math::Matrix4x4 TileViewProjection(const Piece& p) const;
  math::Matrix4x4 PieceViewProjection(const Piece& p) const;

  // The view of a map drawn afresh every frame: centred on a grid cell of a step, so it only moves
  // by whole steps and its edges do not shimmer.
  static math::Matrix4x4 CellView(const math::Vector3& lightDir, const math::Vector3& focus, float radius,
                                  int size);

 private:
  static float RoundedRadius(float wanted);
  // The light's view of grid texels [x0, x1) by [y0, y1).
  math::Matrix4x4 GridView(float x0, float y0, float x1, float y1) const;
  TexelRect Wanted(const math::Vector3& lightFocus) const;
  void SetCovered(const TexelRect& r);
  void OweStrips();

  bool valid_ = false;
  math::Vector3 dir_;
  float radius_ = 0;
  int size_ = 0;
  int step_ = 0;  // texels
  float texel_ = 0;
  std::uint64_t version_ = 0;
  math::Vector3 depthAxis_;    // world to depth along the light: d = dot(depthAxis_, p)
  float depthOrigin_ = 0;      // the depth plane's d
  math::Matrix4x4 lightView_;  // world to the grid's metres (texel 0 at 0) and depth from the plane
  TexelRect window_, covered_;
  std::vector<TexelRect> strips_;
  int stripFrames_ = 0;  // frames left to draw the owed strips in
  math::Matrix4x4 coverVP_;
};

}  // namespace engine
