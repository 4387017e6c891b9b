#pragma once
// The shipped models as the make-models tool writes them: a path under content/models and the
// model. Trucks, trailers and wheels come from truck_models.cpp, world scenery from
// scenery_models.cpp.
#include <string>
#include <vector>

#include "engine/render/model.h"

namespace app {

struct NamedModel {
  std::string path;
  engine::Model model;
};

std::vector<NamedModel> TruckModels();
std::vector<NamedModel> SceneryModels();

// A colour from 0xRRGGBB.
engine::math::Color Rgb(unsigned hex);

}  // namespace app
