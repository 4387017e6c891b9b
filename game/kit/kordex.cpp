/*
 * Brings the kit up in stages and relays the ad provider's callbacks as static events. StartKordex
 * creates one persistent object, Boot builds the helpers, ConsentReady runs once when consent is
 * settled, and AdNetworkWait delays AdNetworkStart, which creates the provider. The ad, banner and
 * consent calls check the destroyed flag first and then do nothing or answer false. Subscriptions
 * to static events made on the way are kept as tokens, so that OnDestroy can remove them.
 */
#include "game/kit/kordex.h"

#include <charconv>

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/kit/banner_mechanism.h"
#include "game/kit/consent_manager.h"
#include "game/kit/device_region_mechanism.h"
#include "game/kit/facebook_provider.h"
#include "game/kit/firebase_binding.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/i_firebase_in_app_messaging_service.h"
#include "game/kit/i_firebase_messaging_service.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kit_overlay.h"
#include "game/kit/kit_platform.h"
#include "game/kit/plovo_video_ad.h"
#include "game/kit/tenjin_provider.h"
#include "game/kit/whitelist_mechanism.h"

namespace game {
namespace {
// The initialiser runs at program start and hands the static instance, flags and events to
// StaticState. Without the reset, a wasDestroyed left over from one World would keep the kit from
// starting in the next.
const bool kReset = engine::StaticState::Register(
    Kordex::instance, Kordex::shared, Kordex::VideoSuccessEvent, Kordex::VideoFailEvent,
    Kordex::VideoCancelEvent, Kordex::VideoDisplayEvent, Kordex::VideoClickEvent,
    Kordex::InterstitialCloseEvent, Kordex::InterstitialDisplayEvent, Kordex::InterstitialClickEvent,
    Kordex::InterstitialFailEvent, Kordex::BannerDisplayEvent, Kordex::InitializationStartEvent,
    Kordex::BackFromBackgroundEvent);

// Configuration keys.
constexpr const char* kAppId = "appId";
constexpr const char* kIronSourceId = "IronSource_id";
constexpr const char* kTenjinKey = "TENJIN_API_KEY";
constexpr const char* kFacebookAppId = "Facebook_appId";
constexpr const char* kPrivacyUrl = "Consent_privacyURL";
constexpr const char* kTosUrl = "Consent_tosURL";
// Looked at only in the first session; see DeeplinkWait.
constexpr const char* kWaitForDeeplink = "wait_for_deeplink";
// Seconds as decimal text; text that does not parse falls back to kDefaultDeeplinkWaitSeconds.
constexpr const char* kDeeplinkWaitTime = "deepling_wait_time";
// When true, the ad network start is held until a remote config fetch succeeds or fails.
constexpr const char* kInitAfterRemoteConfig = "initialize_after_remote_config";
// When true, the provider is initialised with automatic caching off.
constexpr const char* kManualInterstitialCaching = "manual_interstitial_caching";
}  // namespace

Kordex::~Kordex() = default;

// ---------------------------------------------------------------- start-up

void Kordex::StartKordex() {
  // A destroyed kit is not recreated within the same World, so a late call during teardown cannot
  // bring up a new object.
  if (shared.wasDestroyed) return;
  engine::World* w = engine::World::CurrentOrNull();
  if (!w || w->application().quitRequested) return;
  if (instance) return;
  engine::GameObject* go = engine::GameObject::Create("Kordex");
  Kordex* k = go->AddComponent<Kordex>();
  // Set before Boot, so that a call to Instance() from anything Boot creates finds this object
  // instead of starting a second one.
  instance = k;
  engine::DontDestroyOnLoad(go);
  k->Boot();
}

// Starts the kit on demand. The result is null after destruction, or when StartKordex declines
// because there is no World or a quit was requested.
Kordex* Kordex::Instance() {
  if (shared.wasDestroyed) return nullptr;
  if (!instance) StartKordex();
  return instance.get();
}

// Parents the new object under the kit, which ties its lifetime to the kit's.
engine::GameObject* Kordex::CreateChild(const std::string& name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform().SetParent(&transform(), false);
  return go;
}

void Kordex::Boot() {
  engine::Prefs& prefs = world().prefs();
  // A missing key reads as 1 and marks the first session. The 0 stored here makes later starts
  // leave isFirstSession false.
  if (prefs.GetInt(kFirstSessionKey, 1) == 1) {
    isFirstSession = true;
    prefs.SetInt(kFirstSessionKey, 0);
  }
  engine::Trace::Emit("kit", {{"step", "start"}, {"first_session", isFirstSession}});

  whitelistMechanism = CreateChild("WhitelistMechanism")->AddComponent<WhitelistMechanism>();
  whitelistMechanism->Initialize();
  deviceRegionMechanism = CreateChild("DeviceRegionMechanism")->AddComponent<DeviceRegionMechanism>();

  // The configuration and the tracker must exist before ConsentStart, because consent that is
  // already settled runs ConsentReady at once, and that uses both.
  configuration = KitConfiguration::Load(KitConfiguration::Path());
  analyticsTracker = std::make_unique<AnalyticsTracker>();

  engine::GameObject* consentObject = engine::GameObject::Create("ConsentMaanger");
  consentObject->AddComponent<ConsentManager>()->Initialize(&gameObject());
  // Also needed before ConsentStart: ConsentReady looks this component up and skips its
  // initialisation if there is none.
  CreateChild("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
  engine::GameObject* overlay = engine::GameObject::Create("KitOverlay", true);
  overlay->transform().SetParent(&transform(), false);
  overlay->AddComponent<KitOverlay>();

  // With settled consent, ConsentReady runs inside this call, ahead of the Facebook and messaging
  // steps below. Otherwise it runs later, from the event.
  ConsentStart();

  FacebookProvider::Initialize(KitConfiguration::Get(configuration, kFacebookAppId));

  // Null when no implementation is registered. The raw pointer stays valid because the services
  // map owns the object.
  FirebaseMessaging = GetOrCreateService<IFirebaseMessagingService>();
  if (FirebaseMessaging) FirebaseMessaging->Initialize();

  FirebaseInAppMessaging = GetOrCreateService<IFirebaseInAppMessagingService>();
  // Leaves Boot altogether, so a step added below this line would be skipped whenever in-app
  // messaging has no implementation.
  if (!FirebaseInAppMessaging) return;
  FirebaseInAppMessaging->Initialize();
  ConsentManager* cm = ConsentManager::Instance();
  if (cm && cm->ConsentsReady()) {
    FirebaseInAppMessaging->SetAutomaticDataCollectionEnabled(true);
  } else {
    engine::Ref<Kordex> self(this);
    // Serves one firing: the handler removes itself by its token before it enables collection. The
    // Ref check covers a kit that was destroyed in the meantime.
    inAppConsentToken_ = ConsentManager::ConsentsReadyEvent.Add([self] {
      Kordex* k = self.get();
      if (!k) return;
      ConsentManager::ConsentsReadyEvent.Remove(k->inAppConsentToken_);
      if (k->FirebaseInAppMessaging) k->FirebaseInAppMessaging->SetAutomaticDataCollectionEnabled(true);
    });
  }
}

void Kordex::ConsentStart() {
  ConsentManager* cm = ConsentManager::Instance();
  if (!cm) return;
  cm->ConsentStart(KitConfiguration::Get(configuration, kPrivacyUrl, kDefaultPrivacyURL),
                   KitConfiguration::Get(configuration, kTosUrl, kDefaultTosURL));
  // Consent settled before or during the call above goes straight on; the event is subscribed to
  // only while an answer is still open.
  if (cm->ConsentsReady()) {
    ConsentReady();
    return;
  }
  engine::Ref<Kordex> self(this);
  consentReadyToken_ = ConsentManager::ConsentsReadyEvent.Add([self] {
    if (Kordex* k = self.get()) k->ConsentReady();
  });
}

void Kordex::ConsentReady() {
  // Token 0 stands for no subscription, as when ConsentStart calls this directly.
  if (consentReadyToken_) ConsentManager::ConsentsReadyEvent.Remove(consentReadyToken_);
  consentReadyToken_ = 0;
  // A second run would create another banner mechanism and Tenjin provider and start the ad
  // network twice.
  if (consentReadyRan_) return;
  consentReadyRan_ = true;
  engine::Trace::Emit("kit", {{"step", "consent_ready"}});
  ConsentManager* cm = ConsentManager::Instance();
  FirebaseRemoteConfig* rc = FirebaseRemoteConfig::Instance();

  PlovoVideoAd::Initialize();
  // Initialize creates the tile as a root object, so it is moved under the kit here.
  if (PlovoVideoAd* tile = PlovoVideoAd::Instance()) tile->transform().SetParent(&transform(), false);

  CreateChild("BannerMechanism")->AddComponent<BannerMechanism>();
  BannerMechanism::Instance()->Initialize(KitConfiguration::Get(configuration, kAppId));

  engine::Ref<Kordex> self(this);
  // Holds the ad network back only if the configuration asks for it and the remote config is not
  // ready yet. Without a remote config component there is nothing to wait for, so the start goes
  // ahead.
  if (KitConfiguration::IsTrue(configuration, kInitAfterRemoteConfig) && rc && !rc->FirebaseConfigReady()) {
    // Shared by both outcomes, so a failed fetch does not block ads. It removes both handlers, so
    // the first outcome alone starts the wait: a failure followed by a later success starts the ad
    // network once, at the failure.
    auto release = [self] {
      Kordex* k = self.get();
      if (!k) return;
      FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Remove(k->fetchSuccessToken_);
      FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Remove(k->fetchFailToken_);
      k->StartCoroutine(k->AdNetworkWait());
    };
    fetchSuccessToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Add(release);
    fetchFailToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Add(release);
  } else {
    StartCoroutine(AdNetworkWait());
  }

  // Read once, so the analytics binding and Tenjin get the same answer. A missing ConsentManager
  // counts as no consent.
  const bool analyticsConsent = cm && cm->HasConsent(ConsentType::analytics);
  FirebaseBinding::SetConsent(analyticsConsent);

  TenjinProvider* t = CreateChild("TenjinProvider")->AddComponent<TenjinProvider>();
  tenjin = t;
  // Has to be set before Initialize, so that the provider starts with the player's answer.
  t->hasGdprConsent = analyticsConsent;
  t->Initialize(KitConfiguration::Get(configuration, kTenjinKey));

  // Chains the first fetch to successful initialisation. The component is looked up when the event
  // fires, so nothing is captured that could dangle.
  initializedToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Add([] {
    if (auto* r = FirebaseRemoteConfig::Instance()) r->FetchFirebaseRemoteConfig();
  });

  analyticsTracker->TrackNoTablet();

  // Coming back from the background fetches again, so a long-lived session can pick up changed
  // remote values.
  backToken_ = BackFromBackgroundEvent.Add([] {
    if (auto* r = FirebaseRemoteConfig::Instance()) r->FetchFirebaseRemoteConfig();
  });

  // Has to come last: the fetch handlers above must be subscribed before initialisation can raise
  // their events, or a quick result would be missed.
  if (rc) rc->Initialize();
}

// Gives a wait only in the first session and with the flag on. The whole text must be a number:
// "2.5" gives 2.5 seconds, while an empty text, "abc" or "3s", which leaves an unread "s", give
// the default of 6.
std::optional<float> Kordex::DeeplinkWait() const {
  if (!isFirstSession || !KitConfiguration::IsTrue(configuration, kWaitForDeeplink)) return std::nullopt;
  std::string text = KitConfiguration::Get(configuration, kDeeplinkWaitTime);
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    return kDefaultDeeplinkWaitSeconds;
  return v;
}

engine::Task Kordex::AdNetworkWait() {
  // Yields even when there is no deep-link wait, so ConsentReady finishes its remaining steps,
  // Tenjin and the analytics consent among them, before the ad network starts.
  co_await engine::WaitForEndOfFrame{};
  if (auto wait = DeeplinkWait()) {
    engine::Trace::Emit("kit", {{"step", "deeplink_wait"}, {"seconds", *wait}});
    co_await engine::WaitForSecondsRealtime{*wait};
  }
  AdNetworkStart();
}

void Kordex::AdNetworkStart() {
  // Set before the event, so its listeners already see InitializationComplete() as true. The
  // provider does not exist at that point, so ad queries made from a listener still answer false.
  shared.initializationComplete = true;
  engine::Trace::Emit("kit", {{"step", "ad_network_start"}});
  InitializationStartEvent.Invoke();

  const bool autoCaching = !KitConfiguration::IsTrue(configuration, kManualInterstitialCaching);
  IronSourceProvider* p = CreateChild("IronSourceProvider")->AddComponent<IronSourceProvider>();
  ironSource = p;
  ConsentManager* cm = ConsentManager::Instance();
  // Consent and settings go in before Initialize, which starts the provider with them.
  p->consent = cm && cm->HasConsent(ConsentType::advertisements);
  p->Configure(IronSourceProvider::SettingsFrom(configuration));
  p->Initialize(KitConfiguration::Get(configuration, kIronSourceId), autoCaching);

  // The provider lives under this object, so its events never outlive the facade.
  AnalyticsTracker* tracker = analyticsTracker.get();
  // The provider's EndOfAdEvent and AdFailEvent carry no ad type in their names; here both are
  // passed on as interstitial events.
  p->EndOfAdEvent.Add([] { InterstitialCloseEvent.Invoke(); });
  p->InterstitialDisplayEvent.Add([tracker](const std::string& placement) {
    // Tracked before the event is raised, so the analytics record comes ahead of whatever the
    // listeners do.
    tracker->TrackDisplay(AdType::interstitial, placement);
    InterstitialDisplayEvent.Invoke();
  });
  p->InterstitialClickedEvent.Add([] { InterstitialClickEvent.Invoke(); });
  p->AdFailEvent.Add([] { InterstitialFailEvent.Invoke(); });
  // Feeds the tracker only. No kit event announces a cached video; IsRewardedReady answers that
  // question.
  p->VideoCachedSuccessfulEvent.Add([tracker] { tracker->TrackFill(AdType::rewarded); });
  p->VideoCaneceledEvent.Add([] { VideoCancelEvent.Invoke(); });
  p->VideoClickEvent.Add([] { VideoClickEvent.Invoke(); });
  p->VideoSuccessEvent.Add([] { VideoSuccessEvent.Invoke(); });
  p->VideoFailEvent.Add([tracker](const std::string& placement) {
    tracker->TrackAdFail(AdType::rewarded, placement);
    VideoFailEvent.Invoke();
  });
  p->VideoDisplayEvent.Add([tracker](const std::string& placement) {
    tracker->TrackDisplay(AdType::rewarded, placement);
    VideoDisplayEvent.Invoke();
  });
  p->BannerShowEvent.Add([] { BannerDisplayEvent.Invoke(); });

  // The banner mechanism was created in ConsentReady, before there was a provider, so it receives
  // the provider only now.
  if (BannerMechanism* b = BannerMechanism::Instance()) b->ironsourceProvider = p;
}

// ---------------------------------------------------------------- lifetime

void Kordex::OnApplicationPause(bool paused) {
  // Fires on the change from paused to running. isPaused begins as false, so an initial call with
  // false raises nothing.
  if (!paused && isPaused) BackFromBackgroundEvent.Invoke();
  isPaused = paused;
}

void Kordex::OnDestroy() {
  // Comes first, so that from here on Instance() returns null instead of building a new kit during
  // teardown.
  shared.wasDestroyed = true;
  ConsentManager::ConsentsReadyEvent.Remove(consentReadyToken_);
  ConsentManager::ConsentsReadyEvent.Remove(inAppConsentToken_);
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Remove(fetchSuccessToken_);
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Remove(fetchFailToken_);
  FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Remove(initializedToken_);
  BackFromBackgroundEvent.Remove(backToken_);
}

// ---------------------------------------------------------------- ads and banner

namespace {
// The common gate of the ad calls: null before the kit starts, until AdNetworkStart has created
// the provider, and after destruction. It reads the instance directly, so asking about an ad does
// not start the kit.
IronSourceProvider* Provider() {
  if (Kordex::shared.wasDestroyed) return nullptr;
  Kordex* k = Kordex::instance.get();
  return k ? k->ironSource.get() : nullptr;
}
}  // namespace

bool Kordex::IsRewardedReady(const std::string& placement) {
  IronSourceProvider* p = Provider();
  return p && p->IsVideoAvailable(placement);
}

bool Kordex::IsInterstitialReady(const std::string& placement) {
  IronSourceProvider* p = Provider();
  return p && p->IsInterstitialReady(placement);
}

// Without a provider the request is dropped, and no success, fail or cancel event follows. Callers
// that wait for one should check IsRewardedReady first.
void Kordex::ShowRewarded(const std::string& placement) {
  if (IronSourceProvider* p = Provider()) p->ShowVideo(placement);
}

void Kordex::ShowInterstitial(const std::string& placement) {
  if (IronSourceProvider* p = Provider()) p->ShowAdWithLocation(placement);
}

void Kordex::StartCachingInterstitial() {
  if (IronSourceProvider* p = Provider()) p->StartCachingInterstitial();
}

// Goes through BannerMechanism, which exists from ConsentReady on, so a banner can be requested
// before the ad provider is there.
void Kordex::ShowBanner() {
  if (shared.wasDestroyed) return;
  if (BannerMechanism* b = BannerMechanism::Instance()) b->ShowBanner();
}

void Kordex::HideBanner() {
  if (shared.wasDestroyed) return;
  if (BannerMechanism* b = BannerMechanism::Instance()) b->HideBanner();
}

// ---------------------------------------------------------------- other

std::string Kordex::GetAppId() {
  // Uses the stored instance and not Instance(), so a query has no start-up side effect. Without a
  // kit the id is empty.
  Kordex* k = shared.wasDestroyed ? nullptr : instance.get();
  return k ? KitConfiguration::Get(k->configuration, kAppId) : std::string();
}

// False means either that the app was not found or that there is no kit to ask.
bool Kordex::HasApp(const std::string& appId) {
  Kordex* k = shared.wasDestroyed ? nullptr : instance.get();
  WhitelistMechanism* w = k ? k->whitelistMechanism.get() : nullptr;
  return w && w->AppIsInstalled(appId);
}

std::string Kordex::GetDeviceRegion() {
  Kordex* k = shared.wasDestroyed ? nullptr : instance.get();
  // Without a kit or its region component the platform's own answer is used, so callers get a
  // region even before start-up.
  if (DeviceRegionMechanism* d = k ? k->deviceRegionMechanism.get() : nullptr)
    return d->GetDeviceLocalization();
  return KitPlatform::DeviceRegion();
}

void Kordex::ShowConsent() {
  if (shared.wasDestroyed) return;
  if (ConsentManager* cm = ConsentManager::Instance()) cm->ShowConsent(false);
}

bool Kordex::HasConsent(ConsentType type) {
  if (shared.wasDestroyed) return false;
  const ConsentManager* cm = ConsentManager::Instance();
  return cm && cm->HasConsent(type);
}

// Needs no kit object, as it forwards straight to the static binding.
void Kordex::RegisterNotification() { FirebaseBinding::ManualRegisterNotification(); }

// Makes the same tracker record as a failed rewarded video, but raises no VideoFailEvent.
void Kordex::TrackNoRewardedVideo(const std::string& placement) {
  Kordex* k = shared.wasDestroyed ? nullptr : instance.get();
  if (k && k->analyticsTracker) k->analyticsTracker->TrackAdFail(AdType::rewarded, placement);
}

// ---------------------------------------------------------------- analytics

// The analytics binding: "logEvent" with the name, and with a typed bundle when there are
// parameters. The sink writes, posts and traces it (or withholds it without consent).
void Kordex::SendEvent(const std::string& name) { FirebaseBinding::SendEvent(name); }

void Kordex::SendEvent(const std::string& name, const Parameters& parameters) {
  FirebaseBinding::SendEvent(name, parameters);
}

void Kordex::SetProperty(const std::string& propertyName, const std::string& propertyValue) {
  FirebaseBinding::SetProperty(propertyName, propertyValue);
}

}  // namespace game
