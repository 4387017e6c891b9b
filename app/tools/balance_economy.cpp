/*
 * Prices upgrades by asking the game's own Upgrades component, then walks a thrifty player through
 * the measured levels. The price tables are filled once, in the constructor, and are plain numbers
 * from then on. The walk carries engine, fuel, coin multiplier and wallet from one level to the
 * next, so the order of the grids matters, and it gives one path step per grid, finishable or not.
 */
#include "app/tools/balance_economy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/content_dir.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"
#include "game/run/levels_manager.h"

namespace app {
namespace {
using nlohmann::json;
// Highest upgrade level that is priced. The tables hold levels 0 to 350, and Between adds nothing
// for levels from 350 up.
constexpr int kCap = 350;
constexpr int kMaxReplays = 1000;  // a wall: the report says so instead of looping for ever
}  // namespace

// The world lives only as long as this constructor; the costs are copied out of it, so later calls
// need no game state.
UpgradePrices::UpgradePrices(int catalogueSize) {
  engine::World w;
  json upgrades = engine::SceneBuilder::ReadFile(engine::DefaultContentDir() + "/curves/upgrades.json");
  // The stage is read from the catalogue size; the manager stays inactive, so it loads no level.
  json levels = json::array();
  for (int i = 0; i < catalogueSize; ++i) levels.push_back({{"name", "L" + std::to_string(i)}, {"order", i}});
  json scene = {
      {"objects",
       json::array({{{"name", "Prices"}, {"components", json::array({upgrades})}},
                    {{"name", "Catalogue"},
                     {"active", false},
                     {"components", json::array({{{"type", "LevelsManager"}, {"levels", levels}}})}}})}};
  engine::SceneManager::RegisterScene("BalancePrices", scene);
  engine::SceneManager::LoadScene("BalancePrices");
  w.Step(1.0 / 60);
  game::Upgrades* u = game::Upgrades::Ins();
  game::LevelsManager::Ins();
  // Stage 0 is priced at level 0 and stage 1 at catalogueSize, one past the last catalogue index,
  // which puts the game in its next stage.
  for (int stage = 0; stage < 2; ++stage) {
    game::Upgrades::SetLevel(stage == 0 ? 0 : catalogueSize);
    for (int l = 0; l <= kCap; ++l) {
      game::Upgrades::SetFuelLevel(l);
      game::Upgrades::SetEngineLevel(l);
      game::Upgrades::SetCoinsMultiplierLevel(l);
      // The cost getters take no level, so the setters above must run first. If there is no
      // Upgrades instance, zeros keep the tables at full length.
      fuel_[stage].push_back(u ? u->FuelCost() : 0);
      engine_[stage].push_back(u ? u->EngineCost() : 0);
      coins_[stage].push_back(u ? u->CoinsMultiplierCost() : 0);
    }
  }
}

// Sums the half-open range: from 2 to 5 adds the entries for levels 2, 3 and 4. If to is not above
// from, the sum is 0. A key other than "Fuel" or "Engine" reads the coin multiplier table.
float UpgradePrices::Between(const std::string& key, int from, int to, bool nextStage) const {
  const auto& list = key == "Fuel"     ? fuel_[nextStage]
                     : key == "Engine" ? engine_[nextStage]
                                       : coins_[nextStage];
  float sum = 0;
  for (int l = std::max(0, from); l < std::min(to, kCap); ++l) sum += list[static_cast<std::size_t>(l)];
  return sum;
}

std::vector<PathStep> CheapestPath(const std::vector<LevelGrid>& levels, const UpgradePrices& prices,
                                   PathStep start) {
  std::vector<PathStep> path;
  PathStep s = start;
  for (const LevelGrid& g : levels) {
    PathStep step;
    step.name = g.name;
    step.nextStage = g.nextStage;
    // The coin multiplier column the player has reached (the highest measured one not above it).
    int c = 0;
    // The last match wins, so the measured levels must ascend: with columns 0, 5, 10 and a player
    // at 7, c is 1. If none is low enough, c stays 0.
    for (std::size_t i = 0; i < g.coins.size(); ++i)
      if (g.coins[i] <= s.coins) c = static_cast<int>(i);
    // The grid point the player stands on (measured levels at or below theirs).
    int e0 = 0, f0 = 0;
    for (std::size_t i = 0; i < g.engines.size(); ++i)
      if (g.engines[i] <= s.engine) e0 = static_cast<int>(i);
    for (std::size_t i = 0; i < g.fuels.size(); ++i)
      if (g.fuels[i] <= s.fuel) f0 = static_cast<int>(i);
    // Reads the first entry of all three axes, so "without upgrades" means the lowest levels
    // measured for this grid.
    step.winsWithoutUpgrades = g.At(0, 0, 0).won;
    // The cheapest winning point that is not below the player's levels: bought upgrades stay, and a
    // level that only a weaker truck finishes is not finished by this player.
    float best = std::numeric_limits<float>::max();
    int be = -1, bf = -1;
    for (int e = e0; e < static_cast<int>(g.engines.size()); ++e)
      for (int f = f0; f < static_cast<int>(g.fuels.size()); ++f) {
        if (!g.At(c, e, f).won) continue;
        // The starting column may lie below the player's level. With a player at 7 and columns 5
        // and 10, column 5 keeps them at 7 for free, while column 10 costs levels 7, 8 and 9.
        const int ne = std::max(s.engine, g.engines[static_cast<std::size_t>(e)]);
        const int nf = std::max(s.fuel, g.fuels[static_cast<std::size_t>(f)]);
        const float cost = prices.Between("Engine", s.engine, ne, g.nextStage) +
                           prices.Between("Fuel", s.fuel, nf, g.nextStage);
        // A strict comparison, so on equal cost the lower engine level wins, then the lower fuel
        // level.
        if (cost < best) {
          best = cost;
          be = e;
          bf = f;
        }
      }
    step.coinsPerRun = g.At(c, e0, f0).coins;
    // The player moves on unchanged, and the next level is judged with the same upgrades and
    // wallet. Leaving here also keeps the -1 indexes away from At.
    if (be < 0) {
      step.finishable = false;
      step.engine = s.engine;
      step.fuel = s.fuel;
      step.coins = s.coins;
      step.wallet = s.wallet;
      path.push_back(step);
      continue;
    }
    step.finishable = true;
    step.spent = best;
    // With best 500, a wallet of 120 and 100 coins per run, 380 are missing, which takes 4 replays
    // and leaves 120 + 400 - 500 = 20.
    const float missing = best - s.wallet;
    if (missing > 0) {
      step.replays =
          step.coinsPerRun > 0 ? static_cast<int>(std::ceil(missing / step.coinsPerRun)) : kMaxReplays;
      step.replays = std::min(step.replays, kMaxReplays);
    }
    s.wallet += static_cast<float>(step.replays) * step.coinsPerRun - best;
    s.engine = std::max(s.engine, g.engines[static_cast<std::size_t>(be)]);
    s.fuel = std::max(s.fuel, g.fuels[static_cast<std::size_t>(bf)]);
    // Figures come from the measured point, whose levels can be a little below what the player
    // owns.
    const BalanceOutcome& win = g.At(c, be, bf);
    step.winCoins = win.coins;
    step.winTime = win.time;
    s.wallet += win.coins;
    // Surplus goes into the coin multiplier, one measured column at a time.
    if (c + 1 < static_cast<int>(g.coins.size())) {
      const int next = g.coins[static_cast<std::size_t>(c + 1)];
      const float cost = prices.Between("Coins", s.coins, next, g.nextStage);
      // At most one column is bought per level. If it is too dear, the coins stay in the wallet
      // for the next level.
      if (cost <= s.wallet) {
        s.wallet -= cost;
        s.coins = next;
      }
    }
    step.referenceTimes.push_back(win.time);
    if (be + 1 < static_cast<int>(g.engines.size()) && g.At(c, be + 1, bf).won)
      step.referenceTimes.push_back(g.At(c, be + 1, bf).time);
    if (bf + 1 < static_cast<int>(g.fuels.size()) && g.At(c, be, bf + 1).won)
      step.referenceTimes.push_back(g.At(c, be, bf + 1).time);
    // Recorded after all purchases: the coins value already includes the column just bought, which
    // first affects the next level's runs.
    step.engine = s.engine;
    step.fuel = s.fuel;
    step.coins = s.coins;
    step.wallet = s.wallet;
    path.push_back(step);
  }
  return path;
}

}  // namespace app
