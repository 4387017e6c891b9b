#pragma once
// Process-wide game state (class-wide fields) keeps its values across scene loads. Every class
// with such fields registers a reset here; a new World resets them all, so each test and each
// process starts from the initial values.
#include <functional>

namespace engine {

class StaticState {
 public:
  // Returns a dummy value so it can initialise a namespace-scope constant in the owner's .cpp.
  static bool Register(std::function<void()> reset);
  static void ResetAll();
};

}  // namespace engine
