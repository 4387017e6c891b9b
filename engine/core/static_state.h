#pragma once
// Process-wide game state (class-wide fields) keeps its values across scene loads. Every class
// with such fields groups them in one struct with its defaults (`struct Shared {...}; static
// Shared shared;`) and registers it here with its other class-wide values (multicast callbacks,
// cached instances): `StaticState::Register(Vehicle::shared, Vehicle::OnVehicleLoaded)`.
//
// A World made while no other lives starts every registered value afresh, so each test and each
// process begins from the initial values. A World made while another lives (a probe, a tool) sets
// the other's values aside, starts its own afresh and hands the other's back when it ends.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

class StaticState {
 public:
  // Returns a dummy value so it can initialise a namespace-scope constant in the owner's .cpp.
  template <typename... T>
  static bool Register(T&... values) {
    return Add({[&values...] { (Fresh(values), ...); },
                [&values...]() -> std::function<void()> {
                  auto kept = std::make_shared<std::tuple<T...>>(std::move(values)...);
                  ((values = T{}), ...);
                  return [kept, &values...] { std::tie(values...) = std::move(*kept); };
                }});
  }

  // Every registered value starts afresh.
  static void ResetAll();
  // Sets every registered value aside and starts it afresh; the result puts them back.
  static std::vector<std::function<void()>> StashAll();

 private:
  struct Entry {
    std::function<void()> reset;
    std::function<std::function<void()>()> stash;
  };
  template <typename T>
  static void Fresh(T& v) {
    // Multicast callbacks are cleared, so a raise under way calls none of the old handlers.
    if constexpr (requires { v.Clear(); })
      v.Clear();
    else
      v = T{};
  }
  static bool Add(Entry entry);
};

}  // namespace engine
