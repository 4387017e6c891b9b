#pragma once
// The banner slot at the screen edge: every `interval`-th showing is the house cross-promotion
// banner, the others the ad network's; a shown banner is replaced after the refresh time.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace game {

class IronSourceProvider;

class BannerMechanism : public engine::Component {
 public:
  TORBAKK_COMPONENT(BannerMechanism)

  static BannerMechanism* Instance() { return instance_.get(); }

  int count = 0;           // banner showings so far in this process
  int interval = 0;        // every interval-th showing is a house banner; <= 0: never
  float timer = 0;         // real s since start at the last showing
  float refreshTimer = 0;  // s after which a shown banner is replaced
  bool timerRunning = false;
  engine::Ref<IronSourceProvider> ironsourceProvider;

  void Initialize(const std::string& appId);
  void ShowBanner();
  void HideBanner();
  void ReloadBanners();
  void PassISInstance(IronSourceProvider* provider);

  void Awake() override;
  void Update() override;

 private:
  static inline engine::Ref<BannerMechanism> instance_;
};

}  // namespace game
