#pragma once
// Warning sign of a level on the progress map. 0..7 index the sign pictures.

namespace game {

enum class AttentionEnum {
  bridge = 0,
  downfall = 1,
  fall = 2,
  jam = 3,
  scull = 4,
  uphill = 5,
  warning = 6,
  work = 7,
  None = 100,
};

}  // namespace game
