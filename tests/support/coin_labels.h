#pragma once
// A pool of floating coin labels under a root object "Labels", for scenes whose UI pays coins.
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

struct CoinLabels {
  nlohmann::json object;  // the "Labels" root with its labels
  nlohmann::json pool;    // their paths, for UI.coinsAnimList
};

inline CoinLabels MakeCoinLabels(int count) {
  CoinLabels r{{{"name", "Labels"}, {"children", nlohmann::json::array()}}, nlohmann::json::array()};
  for (int i = 0; i < count; ++i) {
    const std::string n = "L" + std::to_string(i);
    r.object["children"].push_back(
        {{"name", n},
         {"active", false},
         {"components", nlohmann::json::array(
                            {{{"type", "AddCoinAnim"}, {"text", "Labels/" + n}}, {{"type", "TextMesh"}}})}});
    r.pool.push_back("Labels/" + n);
  }
  return r;
}

}  // namespace testsupport
