#pragma once
// Records vibration requests on the world's real-time clock, for tests and scripted runs.
#include <vector>

#include "engine/platform/vibration.h"

namespace engine {

class World;

class FakeVibration : public Vibration {
 public:
  struct Request {
    int durationMs = 0;
    int amplitude = 0;
    double at = 0;            // realtimeSinceStartup when requested
    double cancelledAt = -1;  // when a later request or Cancel cut it short; -1 if it ran out
  };
  explicit FakeVibration(World& world) : world_(world) {}
  void Vibrate(int durationMs, int amplitude) override;
  void Cancel() override;

  const std::vector<Request>& requests() const { return requests_; }
  // The request vibrating now, or null.
  const Request* running() const;

 private:
  double Now() const;
  World& world_;
  std::vector<Request> requests_;
};

}  // namespace engine
