/*
 * Owns one backend for each service and swaps all four together, either to the desktop set or to
 * the fakes. Callers reach them through references, which a swap leaves dangling because the old
 * backends are destroyed. Frame starts drive the notification check, while pausing and quitting
 * stop a running vibration.
 */
#include "engine/platform/platform.h"

#include "engine/platform/desktop_device_info.h"
#include "engine/platform/desktop_notifications.h"
#include "engine/platform/desktop_url_opener.h"
#include "engine/platform/desktop_vibration.h"
#include "engine/platform/fake_device_info.h"
#include "engine/platform/fake_notifications.h"
#include "engine/platform/fake_url_opener.h"
#include "engine/platform/fake_vibration.h"
#include "engine/platform/wall_clock.h"

namespace engine {

Platform::Platform(World& world) : world_(world) { UseDesktop(); }
Platform::~Platform() = default;

Platform& Platform::Current() { return World::Current().Get<Platform>(); }
void Platform::UseFakes() { Current().SetFakes(); }

void Platform::UseDesktop() {
  vibration_ = std::make_unique<DesktopVibration>();
  notifications_ = std::make_unique<DesktopNotifications>(world_.application().persistentDataPath);
  url_ = std::make_unique<DesktopUrlOpener>();
  device_ = std::make_unique<DesktopDeviceInfo>(world_);
  // The assignments above destroyed any fakes, so these non-owning pointers must be cleared with
  // them.
  fakeVibration_ = nullptr;
  fakeNotifications_ = nullptr;
  fakeUrl_ = nullptr;
  fakeDevice_ = nullptr;
  nextNotificationCheck_ = 0;
}

void Platform::SetFakes() {
  auto v = std::make_unique<FakeVibration>(world_);
  auto n = std::make_unique<FakeNotifications>();
  auto u = std::make_unique<FakeUrlOpener>();
  auto d = std::make_unique<FakeDeviceInfo>(world_);
  // Taken before the moves below, which leave v, n, u and d null.
  fakeVibration_ = v.get();
  fakeNotifications_ = n.get();
  fakeUrl_ = u.get();
  fakeDevice_ = d.get();
  vibration_ = std::move(v);
  notifications_ = std::move(n);
  url_ = std::move(u);
  device_ = std::move(d);
  nextNotificationCheck_ = 0;
}

void Platform::OnFrameStart() {
  const double now = world_.time().realtimeSinceStartup;
  if (now < nextNotificationCheck_) return;
  // Counted from this check, not from the missed deadline: a check at 130 s sets the next to 190
  // s, so a long stall brings one check rather than several.
  nextNotificationCheck_ = now + kNotificationCheckSeconds;
  notifications_->Tick(WallClock::NowUtc());
}

void Platform::OnApplicationPause(bool paused) {
  if (paused) vibration_->Cancel();
}

void Platform::OnApplicationQuit() { vibration_->Cancel(); }

}  // namespace engine
