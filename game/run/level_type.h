#pragma once
// World (location) of a level. 0..6 index the location pictures of the progress map.

namespace game {

enum class LevelType {
  countryside = 0,
  city = 1,
  winter = 2,
  mountain = 3,
  desert = 4,
  sea = 5,
  highway = 6,
  none = 100,
};

}  // namespace game
