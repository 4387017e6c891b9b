#pragma once
// A component whose work only shows on screen (a visible wheel following its physics wheel, a
// marker following a point of the world): the renderer calls BeforeDraw just before it draws a
// frame, after every update of the frame, so frames that nobody sees (headless runs) skip it.
// Nothing of the game may read what BeforeDraw sets; a tool that reads what the screen would show
// (a scripted run's read) calls BeforeDrawAll first. A type that overrides OnAttach, OnEnable or
// OnDisable calls these first.
#include "engine/core/component.h"
#include "engine/core/enabled_list.h"

namespace engine {

class DrawFollower : public Component {
 public:
  virtual void BeforeDraw() = 0;
  // Every enabled follower of the world, in the order they were enabled.
  static void BeforeDrawAll(World& world) {
    const auto& followers = EnabledList<DrawFollower>::In(world);
    for (std::size_t i = 0; i < followers.size(); ++i) followers[i]->BeforeDraw();
  }

  void OnAttach() override { EnabledList<DrawFollower>::Prepare(this); }
  void OnEnable() override { EnabledList<DrawFollower>::Add(this); }
  void OnDisable() override { EnabledList<DrawFollower>::Remove(this); }
};

}  // namespace engine
