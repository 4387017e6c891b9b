#pragma once
// What upgrades cost, and the path of a player through the catalogue: on each level buy the cheapest
// upgrades (among the measured grid) that let the autopilot finish it, replaying the level for coins
// until they are affordable.
#include <string>
#include <vector>

#include "app/tools/balance_runner.h"

namespace app {

// Prices from the shipped upgrade curves (content/curves/upgrades.json), in either stage.
class UpgradePrices {
 public:
  UpgradePrices(int catalogueSize);
  // Coins to go from level `from` to level `to` of "Fuel", "Engine" or the coin multiplier.
  float Between(const std::string& key, int from, int to, bool nextStage) const;

 private:
  std::vector<float> fuel_[2], engine_[2], coins_[2];  // price of the next level, per stage
};

// Measured runs of one level: a grid of engine and fuel levels at each coin multiplier level.
struct LevelGrid {
  std::string name;
  int index = 0;  // catalogue index
  bool nextStage = false;
  int stageFuel = -1;
  std::vector<int> engines, fuels, coins;
  std::vector<BalanceOutcome> runs;  // [coins][engine][fuel]
  const BalanceOutcome& At(int c, int e, int f) const {
    return runs[(static_cast<std::size_t>(c) * engines.size() + static_cast<std::size_t>(e)) * fuels.size() +
                static_cast<std::size_t>(f)];
  }
};

// One step of the player's path.
struct PathStep {
  std::string name;
  bool nextStage = false;
  int engine = 0, fuel = 0, coins = 0;  // upgrade levels the level is won with
  bool finishable = false;              // some grid point wins
  bool winsWithoutUpgrades = false;
  float spent = 0;        // coins spent on upgrades before the win
  int replays = 0;        // lost runs needed to afford them
  float coinsPerRun = 0;  // coins of a lost run before the purchase (or of the win)
  float winCoins = 0, winTime = 0;
  float wallet = 0;                   // after the win
  std::vector<float> referenceTimes;  // s, wins at the path's upgrades and one grid step above
};

// Walks the levels in order; `start` holds the upgrade levels and coins the player arrives with.
std::vector<PathStep> CheapestPath(const std::vector<LevelGrid>& levels, const UpgradePrices& prices,
                                   PathStep start = {});

}  // namespace app
