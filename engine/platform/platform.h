#pragma once
// The active platform services of a world: vibration, local notifications, URL opening and
// device information. Desktop backends by default; tests and scripted runs switch to the
// recording fakes with UseFakes(). The notification schedule is checked on the first frame and
// then once a minute of real time against the WallClock.
#include <memory>

#include "engine/core/world.h"
#include "engine/platform/device_info.h"
#include "engine/platform/notifications.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/vibration.h"

namespace engine {

class FakeVibration;
class FakeNotifications;
class FakeUrlOpener;
class FakeDeviceInfo;

class Platform : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::Platform;
  static constexpr double kNotificationCheckSeconds = 60;

  explicit Platform(World& world);
  ~Platform() override;

  // The current world's platform.
  static Platform& Current();
  // Switches the current world to the fakes.
  static void UseFakes();
  void UseDesktop();
  void SetFakes();

  Vibration& vibration() { return *vibration_; }
  Notifications& notifications() { return *notifications_; }
  UrlOpener& urlOpener() { return *url_; }
  DeviceInfo& device() { return *device_; }

  // The fakes, when they are active; null otherwise.
  FakeVibration* fakeVibration() const { return fakeVibration_; }
  FakeNotifications* fakeNotifications() const { return fakeNotifications_; }
  FakeUrlOpener* fakeUrlOpener() const { return fakeUrl_; }
  FakeDeviceInfo* fakeDevice() const { return fakeDevice_; }

  void OnFrameStart() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  World& world_;
  std::unique_ptr<Vibration> vibration_;
  std::unique_ptr<Notifications> notifications_;
  std::unique_ptr<UrlOpener> url_;
  std::unique_ptr<DeviceInfo> device_;
  FakeVibration* fakeVibration_ = nullptr;
  FakeNotifications* fakeNotifications_ = nullptr;
  FakeUrlOpener* fakeUrl_ = nullptr;
  FakeDeviceInfo* fakeDevice_ = nullptr;
  double nextNotificationCheck_ = 0;
};

}  // namespace engine
