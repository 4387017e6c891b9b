#pragma once
// The balance report: a Markdown table of the player's path through both stages, the finish grid
// of every level, the economy checks, and a PNG plot of the same numbers.
#include <string>
#include <vector>

#include "app/tools/balance_economy.h"

namespace app {

constexpr int kMaxReplaysPerLevel = 4;  // more lost runs than this to afford a level is a wall

struct BalanceChecks {
  std::vector<std::string> failures;  // empty: the economy passes
};

// Every level finishable along the path, none after the first world without upgrades, no wall.
BalanceChecks CheckBalance(const std::vector<PathStep>& path, const std::vector<LevelGrid>& grids,
                           int firstWorldSize);

std::string BalanceMarkdown(const std::vector<LevelGrid>& grids, const std::vector<PathStep>& path,
                            const BalanceChecks& checks, const std::string& plotFile);
// Writes the plot; false when the file cannot be written.
bool WriteBalancePlot(const std::string& file, const std::vector<LevelGrid>& grids,
                      const std::vector<PathStep>& path);

}  // namespace app
