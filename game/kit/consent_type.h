/*
 * Lists the purposes for which consent is kept.
 */
#pragma once

namespace game {

// The numbers are part of the store keys, so renumbering loses saved choices.
enum class ConsentType { analytics = 0, iaps = 1, multiplayer = 2, advertisements = 3, multi = 100 };

}  // namespace game
