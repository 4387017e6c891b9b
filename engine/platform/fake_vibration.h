#pragma once
// Records vibration requests on the world's real-time clock, for tests and scripted runs. It keeps
// the latest kKept requests and counts them all, so a long run does not grow its record.
#include <cstdint>
#include <vector>

#include "engine/platform/vibration.h"

namespace engine {

class World;

class FakeVibration : public Vibration {
 public:
  static constexpr std::size_t kKept = 64;
  struct Request {
    int durationMs = 0;
    int amplitude = 0;
    double at = 0;            // realtimeSinceStartup when requested
    double cancelledAt = -1;  // when a later request or Cancel cut it short; -1 if it ran out
  };
  explicit FakeVibration(World& world) : world_(world) { requests_.reserve(kKept); }
  void Vibrate(int durationMs, int amplitude) override;
  void Cancel() override;

  // The latest requests, oldest first (at most kKept).
  const std::vector<Request>& requests() const { return requests_; }
  // Every request since the start.
  std::uint64_t count() const { return count_; }
  // The request vibrating now, or null.
  const Request* running() const;

 private:
  double Now() const;
  World& world_;
  std::vector<Request> requests_;
  std::uint64_t count_ = 0;
};

}  // namespace engine
