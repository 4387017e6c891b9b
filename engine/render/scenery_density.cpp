/*
 * Switches child objects on or off by their index when the quality's scenery density differs from
 * the value last applied, so an unchanged frame costs one comparison.
 */
#include "engine/render/scenery_density.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

static const auto kReg = ComponentType<SceneryDensity>("SceneryDensity");

bool SceneryDensity::Shown(int index, float density) {
  if (density >= 1) return true;
  if (density <= 0) return false;
  // Golden-ratio steps spread the kept children evenly over the list at any density.
  const double rank = std::fmod((index + 1) * 0.6180339887498949, 1.0);
  // At density 0.5 the first four ranks are 0.618, 0.236, 0.854 and 0.472, so children 1 and 3
  // stay.
  return rank < density;
}

void SceneryDensity::Update() {
  if (world().quality().sceneryDensity != applied_) Apply();
}

void SceneryDensity::Apply() {
  applied_ = world().quality().sceneryDensity;
  Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject().SetActive(Shown(i, applied_));
}

}  // namespace engine
