#include "engine/render/shadow_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {

using math::Matrix4x4;
using math::Vector3;

namespace {
// Toward the light the map reaches four half-extents (tall casters behind the area still throw
// their shadow into it), away from it one and a half.
constexpr float kTowardLight = 4.0f, kAwayFromLight = 1.5f;

Matrix4x4 LightLook(const Vector3& lightDir) {
  const Vector3 up = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
  return Matrix4x4::LookAt(Vector3::zero(), lightDir, up);
}

int FloorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }
int Mod(int a, int n) { return a - FloorDiv(a, n) * n; }
}  // namespace

float ShadowCache::RoundedRadius(float wanted) {
  // The wanted radius follows the camera's zoom smoothly: covered in steps of a fifth or so, so
  // zooming redraws the map a few times, not every frame.
  return std::exp2(std::ceil(std::log2(std::max(wanted, 0.01f)) * kRadiusSteps) / kRadiusSteps);
}

Matrix4x4 ShadowCache::CellView(const Vector3& lightDir, const Vector3& focus, float wanted, int size) {
  const float radius = RoundedRadius(wanted);
  const Matrix4x4 view = LightLook(lightDir);
  // The grid step is a whole number of texels, so a redrawn map lines up with the last one.
  const float step0 = radius * kGridShare;
  const float texel = 2 * (radius + step0) / static_cast<float>(std::max(size, 1));
  const float step = std::max(1.0f, std::round(step0 / texel)) * texel;
  const Vector3 lf = view.MultiplyPoint3x4(focus);
  const Vector3 cell{std::round(lf.x / step) * step, std::round(lf.y / step) * step,
                     std::round(lf.z / step) * step};
  const float h = radius + step;
  return Matrix4x4::Ortho(cell.x - h, cell.x + h, cell.y - h, cell.y + h, cell.z - h * kTowardLight,
                          cell.z + h * kAwayFromLight) *
         view;
}

void ShadowCache::Invalidate() {
  valid_ = false;
  strips_.clear();
}

Matrix4x4 ShadowCache::GridView(float x0, float y0, float x1, float y1) const {
  const float h = 0.5f * static_cast<float>(size_) * texel_;
  return Matrix4x4::Ortho(x0 * texel_, x1 * texel_, y0 * texel_, y1 * texel_, -h * kTowardLight,
                          h * kAwayFromLight) *
         lightView_;
}

TexelRect ShadowCache::Wanted(const Vector3& lf) const {
  // A hundredth of a texel of rounding is not a texel more.
  auto down = [&](float m) { return static_cast<int>(std::floor(m / texel_ + 0.01f)); };
  auto up = [&](float m) { return static_cast<int>(std::ceil(m / texel_ - 0.01f)); };
  return {down(lf.x - radius_), down(lf.y - radius_), up(lf.x + radius_), up(lf.y + radius_)};
}

void ShadowCache::SetCovered(const TexelRect& r) {
  covered_ = r;
  coverVP_ = GridView(static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                      static_cast<float>(r.y1));
}

void ShadowCache::OweStrips() {
  // What the window holds beyond the covered texels: the columns beside them, then whole rows.
  const TexelRect &w = window_, &c = covered_;
  TexelRect blocks[4];
  int n = 0;
  if (c.x0 > w.x0) blocks[n++] = {w.x0, c.y0, c.x0, c.y1};
  if (c.x1 < w.x1) blocks[n++] = {c.x1, c.y0, w.x1, c.y1};
  if (c.y0 > w.y0) blocks[n++] = {w.x0, w.y0, w.x1, c.y0};
  if (c.y1 < w.y1) blocks[n++] = {w.x0, c.y1, w.x1, w.y1};
  strips_.clear();
  // Each cut along its length into a share per frame.
  for (int i = 0; i < n; ++i) {
    const TexelRect& b = blocks[i];
    const bool alongX = b.width() >= b.height();
    const int length = alongX ? b.width() : b.height();
    for (int k = 0; k < kStripFrames; ++k) {
      const int from = length * k / kStripFrames, to = length * (k + 1) / kStripFrames;
      if (to <= from) continue;
      strips_.push_back(alongX ? TexelRect{b.x0 + from, b.y0, b.x0 + to, b.y1}
                               : TexelRect{b.x0, b.y0 + from, b.x1, b.y0 + to});
    }
  }
  stripFrames_ = kStripFrames;
}

void ShadowCache::TakeStrips(std::vector<TexelRect>& out) {
  out.clear();
  if (strips_.empty()) return;
  const int frames = std::max(stripFrames_, 1);
  const std::size_t n =
      (strips_.size() + static_cast<std::size_t>(frames) - 1) / static_cast<std::size_t>(frames);
  out.assign(strips_.begin(), strips_.begin() + static_cast<std::ptrdiff_t>(n));
  strips_.erase(strips_.begin(), strips_.begin() + static_cast<std::ptrdiff_t>(n));
  --stripFrames_;
  if (strips_.empty()) SetCovered(window_);
}

void ShadowCache::WrapTransform(float out[4]) const {
  const float n = static_cast<float>(std::max(size_, 1));
  out[0] = static_cast<float>(Mod(covered_.x0, std::max(size_, 1))) / n;
  out[1] = static_cast<float>(Mod(covered_.y0, std::max(size_, 1))) / n;
  out[2] = static_cast<float>(covered_.width()) / n;
  out[3] = static_cast<float>(covered_.height()) / n;
}

void ShadowCache::Pieces(const TexelRect& grid, std::vector<Piece>& out) const {
  out.clear();
  const int n = std::max(size_, 1);
  for (int ty = FloorDiv(grid.y0, n); ty * n < grid.y1; ++ty) {
    for (int tx = FloorDiv(grid.x0, n); tx * n < grid.x1; ++tx) {
      const TexelRect t = TexelRect::Intersect(grid, {tx * n, ty * n, (tx + 1) * n, (ty + 1) * n});
      if (!t.empty()) out.push_back({{t.x0 - tx * n, t.y0 - ty * n, t.x1 - tx * n, t.y1 - ty * n}, tx, ty});
    }
  }
}

Matrix4x4 ShadowCache::TileViewProjection(const Piece& p) const {
  const float n = static_cast<float>(size_);
  const float x = static_cast<float>(p.tileX) * n, y = static_cast<float>(p.tileY) * n;
  return GridView(x, y, x + n, y + n);
}

Matrix4x4 ShadowCache::PieceViewProjection(const Piece& p) const {
  const float n = static_cast<float>(size_);
  const float x = static_cast<float>(p.tileX) * n, y = static_cast<float>(p.tileY) * n;
  return GridView(x + static_cast<float>(p.map.x0), y + static_cast<float>(p.map.y0),
                  x + static_cast<float>(p.map.x1), y + static_cast<float>(p.map.y1));
}

ShadowCache::Action ShadowCache::Update(const Vector3& lightDir, const Vector3& focus, float wanted, int size,
                                        std::uint64_t staticVersion) {
  const float radius = RoundedRadius(wanted);
  size = std::max(size, 8);
  const bool sameMap = valid_ && size == size_ && radius == radius_ && staticVersion == version_ &&
                       Vector3::Dot(lightDir, dir_) > 0.99999f;
  const float half = 0.5f * static_cast<float>(size_) * texel_;
  Vector3 lf = sameMap ? lightView_.MultiplyPoint3x4(focus) : Vector3::zero();
  if (sameMap && std::fabs(lf.z) <= half * kDepthBand) {
    // The window moves by whole steps toward the focus once it is well past the middle.
    const float step = static_cast<float>(step_) * texel_;
    auto shift = [&](float at, int from) {
      const float d = at - (static_cast<float>(from) + 0.5f * static_cast<float>(size_)) * texel_;
      return std::fabs(d) > kMoveShare * step ? static_cast<int>(std::lround(d / step)) * step_ : 0;
    };
    const int dx = shift(lf.x, window_.x0), dy = shift(lf.y, window_.y0);
    const TexelRect want = Wanted(lf);
    if (dx == 0 && dy == 0) {
      if (covered_.Contains(want)) return Action::Keep;
      // The focus nears the covered edge before the strips are all drawn: draw the rest now.
      if (window_.Contains(want)) {
        stripFrames_ = 1;
        return Action::Keep;
      }
    } else {
      const TexelRect moved{window_.x0 + dx, window_.y0 + dy, window_.x1 + dx, window_.y1 + dy};
      const TexelRect kept = TexelRect::Intersect(covered_, moved);
      if (kept.Contains(want)) {
        window_ = moved;
        SetCovered(kept);
        OweStrips();
        return Action::Move;
      }
    }
  }

  // A fresh map: its grid starts at the window's first texel, on the light's grid of steps.
  valid_ = true;
  dir_ = lightDir;
  radius_ = radius;
  size_ = size;
  version_ = staticVersion;
  step_ = std::max(
      1, static_cast<int>(std::lround(static_cast<float>(size) * kGridShare / (2 * (1 + kGridShare)))));
  // The window covers the wanted radius with a step to spare on every side.
  texel_ = 2 * radius / static_cast<float>(size - 2 * step_);
  const float step = static_cast<float>(step_) * texel_;
  const Matrix4x4 look = LightLook(lightDir);
  lf = look.MultiplyPoint3x4(focus);
  const float cx = std::round(lf.x / step) * step, cy = std::round(lf.y / step) * step;
  const float h = 0.5f * static_cast<float>(size) * texel_;
  // Depth along the light from the level plane through the focus: a point's height over it scaled
  // by the light's slope, the same wherever on the grid it lies. A sun near the horizon makes that
  // scale too large: its depth is plain distance along the light then.
  depthAxis_ = std::fabs(lightDir.y) >= 0.25f ? Vector3{0, 1 / lightDir.y, 0} : lightDir;
  depthOrigin_ = Vector3::Dot(depthAxis_, focus);
  lightView_ = look;
  lightView_.at(0, 3) = -(cx - h);
  lightView_.at(1, 3) = -(cy - h);
  lightView_.at(2, 0) = depthAxis_.x;
  lightView_.at(2, 1) = depthAxis_.y;
  lightView_.at(2, 2) = depthAxis_.z;
  lightView_.at(2, 3) = -depthOrigin_;
  window_ = {0, 0, size, size};
  strips_.clear();
  SetCovered(window_);
  return Action::Redraw;
}

}  // namespace engine
