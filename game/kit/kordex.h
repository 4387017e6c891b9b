#pragma once
// Facade of the publisher's services kit. Analytics goes through the kit's analytics binding,
// which hands events with their typed parameters to the platform's analytics sink.
#include <string>

#include "engine/platform/analytics.h"

namespace game {

class Kordex {
 public:
  // Parameter values keep their type (double, float, int64, int32, bool, text) all the way to the
  // sink; listed in the order given.
  using Parameters = engine::AnalyticsParams;

  static void SendEvent(const std::string& name);
  static void SendEvent(const std::string& name, const Parameters& parameters);
};

}  // namespace game
