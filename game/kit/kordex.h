#pragma once
// Facade of the publisher's services kit: starts consent, remote configuration, attribution,
// the social SDK, messaging, house ads and the ad network in a fixed order, and re-raises the ad
// network's events. Analytics goes through the kit's analytics binding, which hands events with
// their typed parameters to the platform's analytics sink.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/platform/analytics.h"
#include "game/kit/analytics_tracker.h"
#include "game/kit/consent_type.h"
#include "game/kit/kit_configuration.h"
#include "game/kit/kit_service_registry.h"

namespace game {

class DeviceRegionMechanism;
class IFirebaseInAppMessagingService;
class IFirebaseMessagingService;
class IronSourceProvider;
class TenjinProvider;
class WhitelistMechanism;

class Kordex : public engine::Component {
 public:
  TORBAKK_COMPONENT(Kordex)

  // Parameter values keep their type (double, float, int64, int32, bool, text) all the way to the
  // sink; listed in the order given.
  using Parameters = engine::AnalyticsParams;

  ~Kordex() override;

  // --- start-up and lifetime ---
  static void StartKordex();
  static Kordex* Instance();
  static bool InitializationComplete() { return shared.initializationComplete; }

  static inline engine::Ref<Kordex> instance;
  // Class-wide state, reset for every new World.
  struct Shared {
    bool wasDestroyed = false;
    bool initializationComplete = false;
  };
  static Shared shared;

  // --- ads and banner ---
  static bool IsRewardedReady(const std::string& placement);
  static bool IsInterstitialReady(const std::string& placement);
  static void ShowRewarded(const std::string& placement);
  static void ShowInterstitial(const std::string& placement);
  static void StartCachingInterstitial();
  static void ShowBanner();
  static void HideBanner();

  // --- other ---
  static std::string GetAppId();
  static bool HasApp(const std::string& appId);
  static std::string GetDeviceRegion();
  static void ShowConsent();
  // The player's settled answer for a kind; false while unsettled or without a kit.
  static bool HasConsent(ConsentType type);
  static void RegisterNotification();
  static void TrackNoRewardedVideo(const std::string& placement);

  // --- analytics ---
  static void SendEvent(const std::string& name);
  static void SendEvent(const std::string& name, const Parameters& parameters);
  static void SetProperty(const std::string& propertyName, const std::string& propertyValue);

  // --- services ---
  // The registered instance for T, else a new one of the first registered type implementing T,
  // else null.
  template <typename T>
  T* GetOrCreateService() {
    const std::type_index key(typeid(T));
    if (auto it = services.find(key); it != services.end()) return dynamic_cast<T*>(it->second.get());
    const KitServiceRegistry::Entry* e = KitServiceRegistry::Find(key);
    if (!e) return nullptr;
    auto created = e->create();
    T* raw = dynamic_cast<T*>(created.get());
    if (!raw) return nullptr;
    services[key] = std::move(created);
    return raw;
  }

  // --- events ---
  static inline engine::Event<> VideoSuccessEvent;
  static inline engine::Event<> VideoFailEvent;
  static inline engine::Event<> VideoCancelEvent;
  static inline engine::Event<> VideoDisplayEvent;
  static inline engine::Event<> VideoClickEvent;
  static inline engine::Event<> InterstitialCloseEvent;
  static inline engine::Event<> InterstitialDisplayEvent;
  static inline engine::Event<> InterstitialClickEvent;
  static inline engine::Event<> InterstitialFailEvent;
  static inline engine::Event<> BannerDisplayEvent;
  static inline engine::Event<> InitializationStartEvent;
  static inline engine::Event<> BackFromBackgroundEvent;

  // --- state ---
  KitConfiguration::Values configuration;
  bool isFirstSession = false;
  bool isPaused = false;
  engine::Ref<IronSourceProvider> ironSource;
  engine::Ref<TenjinProvider> tenjin;
  std::unique_ptr<AnalyticsTracker> analyticsTracker;
  engine::Ref<WhitelistMechanism> whitelistMechanism;
  engine::Ref<DeviceRegionMechanism> deviceRegionMechanism;
  std::map<std::type_index, std::unique_ptr<KitService>> services;
  IFirebaseMessagingService* FirebaseMessaging = nullptr;
  IFirebaseInAppMessagingService* FirebaseInAppMessaging = nullptr;

  static constexpr const char* kFirstSessionKey = "Kordex_FIRST_SESSION";
  static constexpr const char* kDefaultPrivacyURL = "https://kordex.example/privacy";
  static constexpr const char* kDefaultTosURL = "https://kordex.example/terms";
  static constexpr float kDefaultDeeplinkWaitSeconds = 6;

  // The deep-link wait of the ad network start, or none.
  std::optional<float> DeeplinkWait() const;

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void Boot();
  engine::GameObject* CreateChild(const std::string& name);
  void ConsentStart();
  void ConsentReady();
  engine::Task AdNetworkWait();
  void AdNetworkStart();

  int consentReadyToken_ = 0;
  int inAppConsentToken_ = 0;
  int fetchSuccessToken_ = 0;
  int fetchFailToken_ = 0;
  int initializedToken_ = 0;
  int backToken_ = 0;
  bool consentReadyRan_ = false;
};
inline Kordex::Shared Kordex::shared;

}  // namespace game
