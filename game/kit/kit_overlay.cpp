/*
 * Builds the kit's screens once and then keeps them matching the kit's state. Awake creates the
 * consent notice, the full-screen ad and two banner strips, all hidden, and keeps references to
 * the parts that change. LateUpdate reads the consent manager, the ad provider and the house
 * banner plugin, then sets texts and visibility. Input runs the other way: button handlers call
 * the manager or provider, and the result shows when LateUpdate next reads their state.
 */
#include "game/kit/kit_overlay.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/kit/consent_manager.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/plovo_plugin.h"

namespace game {
namespace {
using engine::math::Color;
using engine::math::Vector2;

// Layout in canvas units of the 1920x1080 reference.
constexpr float kBannerHeight = 90;

// Relies on Create with true giving the object a RectTransform, which the cast then picks up.
// Where the anchors are apart, size is added to the span between them: a width of -80 across the
// 1100 wide box gives 1020.
engine::GameObject* Rect(const char* name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                         Vector2 pos, Vector2 size) {
  engine::GameObject* go = engine::GameObject::Create(name, true);
  go->transform().SetParent(&parent, false);
  auto* rt = dynamic_cast<engine::RectTransform*>(&go->transform());
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return go;
}

// Anchors on opposite corners with zero size make the object fill its parent.
engine::GameObject* Stretch(const char* name, engine::Transform& parent) {
  return Rect(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// The text goes on a child object, so the parent can carry an image or button of its own.
engine::Text* Label(engine::GameObject& on, int size, engine::TextAnchor align) {
  auto* t = Stretch("Label", on.transform())->AddComponent<engine::Text>();
  t->SetFontSize(size);
  t->SetAlignment(align);
  t->SetColor(Color(1, 1, 1, 1));
  return t;
}

// The label comes back through the last parameter, which leaves the return value free for chaining
// onClick.
engine::Button* ButtonAt(const char* name, engine::Transform& parent, Vector2 pos, Vector2 size, Color c,
                         engine::Text** label) {
  engine::GameObject* go = Rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  go->AddComponent<engine::Image>()->SetColor(c);
  auto* b = go->AddComponent<engine::Button>();
  *label = Label(*go, 36, engine::TextAnchor::MiddleCenter);
  return b;
}
}  // namespace

// LateUpdate uses the references set here without testing them, so each of them has to be filled
// before this returns.
void KitOverlay::Awake() {
  auto* canvas = gameObject().AddComponent<engine::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  // Scaled as the game's own UI is, so the banner keeps the same share of the layout it sits on
  // in a tall or narrow window and never covers the shop's buttons.
  canvas->expand = true;
  engine::Transform& root = transform();

  // Consent notice: a dimmed screen with a box in the middle.
  engine::GameObject* consent = Stretch("Consent", root);
  consent->AddComponent<engine::Image>()->SetColor(Color(0, 0, 0, 0.6f));
  engine::GameObject* box =
      Rect("Box", consent->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1100, 620});
  box->AddComponent<engine::Image>()->SetColor(Color(0.12f, 0.13f, 0.16f, 1));
  engine::GameObject* titleRow = Rect("Title", box->transform(), {0, 1}, {1, 1}, {0, -70}, {-80, 90});
  title_ = Label(*titleRow, 56, engine::TextAnchor::MiddleCenter);
  title_->SetBold(true);
  engine::GameObject* messageRow =
      Rect("Message", box->transform(), {0, 0.5f}, {1, 0.5f}, {0, 60}, {-120, 240});
  message_ = Label(*messageRow, 34, engine::TextAnchor::MiddleCenter);
  // Reused by the four buttons below: each ButtonAt call overwrites it, so it must be copied to
  // its member before the next call.
  engine::Text* label = nullptr;
  // Accept and refuse side by side, the same size: refusing is as plain a choice as accepting.
  ButtonAt("Accept", box->transform(), {-230, -140}, {420, 110}, Color(0.2f, 0.65f, 0.3f, 1), &label)
      ->onClick.Add([] {
        // The manager is looked up at the moment of the click, not captured here; with none
        // present the click does nothing.
        if (auto* cm = ConsentManager::Instance()) cm->Answer(true);
      });
  accept_ = label;
  ButtonAt("Decline", box->transform(), {230, -140}, {420, 110}, Color(0.32f, 0.35f, 0.42f, 1), &label)
      ->onClick.Add([] {
        if (auto* cm = ConsentManager::Instance()) cm->Answer(false);
      });
  decline_ = label;
  // Zero alpha hides the button's image, so this and the next button read as plain text links. The
  // flag passed to OpenLink tells the two apart.
  ButtonAt("Privacy", box->transform(), {-230, -250}, {300, 70}, Color(0, 0, 0, 0), &label)->onClick.Add([] {
    if (auto* cm = ConsentManager::Instance()) cm->OpenLink(true);
  });
  privacy_ = label;
  ButtonAt("TOS", box->transform(), {230, -250}, {300, 70}, Color(0, 0, 0, 0), &label)->onClick.Add([] {
    if (auto* cm = ConsentManager::Instance()) cm->OpenLink(false);
  });
  tos_ = label;
  // Hidden only after its children are built; LateUpdate shows it when the dialog opens.
  consent->SetActive(false);
  consent_ = consent;

  // Full-screen ad: tapping the ad is a click on it; the close control appears per the network.
  engine::GameObject* ad = Stretch("Ad", root);
  ad->AddComponent<engine::Image>()->SetColor(Color(0.05f, 0.05f, 0.07f, 1));
  // The whole ad surface is one button. Click only reports the tap and leaves the ad on screen.
  ad->AddComponent<engine::Button>()->onClick.Add([] {
    if (auto* p = IronSourceProvider::Current()) p->Click();
  });
  adLabel_ = Label(*ad, 64, engine::TextAnchor::MiddleCenter);
  engine::GameObject* countdownRow =
      Rect("Countdown", ad->transform(), {0, 1}, {0, 1}, {120, -70}, {200, 100});
  countdown_ = Label(*countdownRow, 48, engine::TextAnchor::MiddleLeft);
  // Centred 80 units in from the top and right edges, the 110 unit square leaves a margin of 25 on
  // both sides.
  engine::GameObject* close = Rect("Close", ad->transform(), {1, 1}, {1, 1}, {-80, -80}, {110, 110});
  close->AddComponent<engine::Image>()->SetColor(Color(1, 1, 1, 0.25f));
  close->AddComponent<engine::Button>()->onClick.Add([] {
    if (auto* p = IronSourceProvider::Current()) p->Close();
  });
  Label(*close, 60, engine::TextAnchor::MiddleCenter)->SetText("X");
  adClose_ = close;
  ad->SetActive(false);
  ad_ = ad;

  // Banner strips along the bottom edge.
  auto strip = [&](const char* name, Color c, const char* text) {
    // Positions refer to the centre, so half the height as offset puts the 90 unit strip exactly
    // on the bottom edge, from 0 to 90.
    engine::GameObject* s = Rect(name, root, {0, 0}, {1, 0}, {0, kBannerHeight / 2}, {0, kBannerHeight});
    auto* img = s->AddComponent<engine::Image>();
    img->SetColor(c);
    img->SetRaycastTarget(false);  // the strip never swallows taps meant for the game below
    Label(*s, 36, engine::TextAnchor::MiddleCenter)->SetText(text);
    s->SetActive(false);
    return s;
  };
  // The network's banner is a stand-in: it says plainly that an ad would be here.
  banner_ = strip("Banner", Color(0.11f, 0.12f, 0.16f, 0.96f), "Sample banner ad from the test network");
  // The strip is already inactive, so the search has to include inactive objects. It also has to
  // run before the badge adds a second text, or it could find the wrong one.
  banner_->GetComponentInChildren<engine::Text>(true)->SetColor(Color(0.78f, 0.8f, 0.86f, 1));
  engine::GameObject* edge = Rect("Edge", banner_->transform(), {0, 1}, {1, 1}, {0, -2}, {0, 4});
  edge->AddComponent<engine::Image>()->SetColor(Color(1, 0.8f, 0.15f, 1));
  // Centred at 80 with a width of 92, the badge covers 34 to 126 units from the left edge.
  engine::GameObject* badge = Rect("Badge", banner_->transform(), {0, 0.5f}, {0, 0.5f}, {80, 0}, {92, 52});
  auto* badgeImage = badge->AddComponent<engine::Image>();
  badgeImage->SetSprite("button_rounded_rect");
  badgeImage->SetColor(Color(1, 0.8f, 0.15f, 1));
  engine::Text* adTag = Label(*badge, 32, engine::TextAnchor::MiddleCenter);
  adTag->SetText("AD");
  adTag->SetBold(true);
  adTag->SetColor(Color(0.11f, 0.12f, 0.16f, 1));
  // Takes the same place as the network banner; each strip follows its own visibility flag.
  houseBanner_ = strip("HouseBanner", Color(0.95f, 0.55f, 0.1f, 1), "More trucks from the Torbakk team");
}

void KitOverlay::LateUpdate() {
  const ConsentManager* cm = ConsentManager::Instance();
  // Without a consent manager the notice counts as closed.
  const bool consentOpen = cm && cm->dialog().open;
  if (consentOpen) {
    const ConsentDialog& d = cm->dialog();
    title_->SetText(d.title);
    message_->SetText(d.message);
    accept_->SetText(d.accept);
    decline_->SetText(d.decline);
    privacy_->SetText(d.privacy);
    tos_->SetText(d.tos);
  }
  consent_->SetActive(consentOpen);

  const IronSourceProvider* p = IronSourceProvider::Current();
  // Points into the provider's own overlay, so it is used within this call and not kept.
  const AdOverlay* o = p ? &p->overlay() : nullptr;
  const bool adShown = o && o->visible;
  if (adShown) {
    // An inactive ad object means the ad has just appeared. This test works only because SetActive
    // comes further down.
    if (!ad_->activeSelf())  // texts change once per ad, and the countdown once a second
      adLabel_->SetText(std::string(o->rewarded ? "Rewarded video" : "Advertisement") + "\n" + o->placement);
    // Rounded up, so 4.2 s left shows 5 and the number disappears only when the countdown reaches
    // zero.
    const int seconds = o->remaining > 0 ? static_cast<int>(std::ceil(o->remaining)) : 0;
    // shownSeconds_ starts at -1, a value no countdown gives, so the first ad always writes its
    // text.
    if (seconds != shownSeconds_) {
      shownSeconds_ = seconds;
      countdown_->SetText(seconds > 0 ? std::to_string(seconds) : "");
    }
    // A rewarded video offers the close control from the start, an interstitial only once its
    // countdown is over.
    adClose_->SetActive(o->closable());
  }
  ad_->SetActive(adShown);
  // With no provider the network banner is hidden.
  banner_->SetActive(p && p->bannerVisible());
  houseBanner_->SetActive(PlovoPlugin::getInstance().bannerVisible());
}

}  // namespace game
