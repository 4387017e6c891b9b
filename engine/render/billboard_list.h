#pragma once
// World-space quads that face the camera this frame: sprites, particles and text meshes.
// Cleared after each rendered frame.
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class BillboardList {
 public:
  struct Billboard {
    math::Vector3 position;    // centre
    math::Vector2 size{1, 1};  // world units
    math::Color color;
    std::string sprite;  // empty = plain colour
    bool soft = false;   // a round puff fading to its edge (particles)
  };
  struct WorldText {
    math::Vector3 position;  // anchor point
    std::string text;        // UTF-8
    float lineHeight = 1;    // world units
    math::Color color;
    TextAnchor align = TextAnchor::MiddleCenter;
    bool bold = false;
  };

  void AddBillboard(const math::Vector3& position, const math::Vector2& size, const math::Color& color,
                    const std::string& sprite = {}, bool soft = false) {
    billboards_.push_back({position, size, color, sprite, soft});
  }
  void AddWorldText(const math::Vector3& position, const std::string& utf8, float lineHeight,
                    const math::Color& color, TextAnchor align = TextAnchor::MiddleCenter,
                    bool bold = false) {
    texts_.push_back({position, utf8, lineHeight, color, align, bold});
  }
  void Clear() {
    billboards_.clear();
    texts_.clear();
  }
  const std::vector<Billboard>& billboards() const { return billboards_; }
  const std::vector<WorldText>& texts() const { return texts_; }

 private:
  std::vector<Billboard> billboards_;
  std::vector<WorldText> texts_;
};

}  // namespace engine
