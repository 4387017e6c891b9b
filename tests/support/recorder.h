#pragma once
// A component that writes every lifecycle call it receives into a shared log.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace testsupport {

using Log = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Log* log = nullptr;
  std::string tag;
  int order = 0;
  int ExecutionOrder() const override { return order; }
  void Say(const std::string& what) {
    if (log) log->push_back(tag + "." + what);
  }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
};

// Steps a world by whole frames of a fixed length.
inline void Frames(engine::World& w, int n, double dt = 1.0 / 60.0) {
  for (int i = 0; i < n; ++i) w.Step(dt);
}

}  // namespace testsupport
