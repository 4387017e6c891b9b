#pragma once

namespace game {

// Upgrade kinds; the values are shared with the shop and the panels.
enum class UpgradesEnum { ENGINE = 0, FUEL = 1, MORECOINS = 2, NONE = 3 };

}  // namespace game
