/*
 * Runs the house tile as one persistent component, which becomes ready after a delay and builds
 * its picture on the first showing in a container. Initialize creates the component, and Awake
 * publishes it in instance_ and starts the clock. Showing and hiding then toggle the cached
 * picture, while shown_ and y_ record the request even when no container is set.
 */
#include "game/kit/plovo_video_ad.h"

#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/kit/plovo_plugin.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<PlovoVideoAd>("PlovoVideoAd")
                      .Field("downloadSeconds", &PlovoVideoAd::downloadSeconds)
                      .Field("container", &PlovoVideoAd::container);
}

void PlovoVideoAd::Initialize() {
  // Relies on Awake having set instance_; a repeated call then creates nothing.
  if (instance_) return;
  engine::GameObject* go = engine::GameObject::Create("PlovoVideoAd");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<PlovoVideoAd>();
}

void PlovoVideoAd::Awake() {
  instance_ = this;
  createdAt_ = world().time().realtimeSinceStartup;
}

bool PlovoVideoAd::IsVideoReady() const {
  // Measured in real time from Awake: with downloadSeconds at 1 and createdAt_ at 12.0, this turns
  // true at 13.0.
  return world().time().realtimeSinceStartup - createdAt_ >= downloadSeconds;
}

namespace {
engine::RectTransform* Rect(engine::GameObject& go) {
  return dynamic_cast<engine::RectTransform*>(&go.transform());
}

engine::GameObject* Child(const char* name, engine::GameObject& parent, engine::math::Vector2 anchorMin,
                          engine::math::Vector2 anchorMax) {
  engine::GameObject* go = engine::GameObject::Create(name, true);
  go->transform().SetParent(&parent.transform(), false);
  // With zero offset and size delta, the child fills exactly its anchor rectangle. Anchors from
  // 0.25 to 0.75 in x, for instance, cover the middle half of the parent's width.
  if (auto* rt = Rect(*go)) {
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetAnchoredPosition({0, 0});
    rt->SetSizeDelta({0, 0});
  }
  return go;
}
}  // namespace

engine::GameObject* PlovoVideoAd::Tile(engine::GameObject& in) {
  // The cached tile is reused only while it sits under the requested container; a different
  // container gets a newly built one.
  if (engine::GameObject* t = tile_.get(); t && &t->transform().parent()->gameObject() == &in) return t;
  // The house tile: a video thumbnail with its play mark and the promoted game's line. It only
  // shows; taps go through to the panel below.
  engine::GameObject* tile = Child("PlovoTile", in, {0, 0}, {1, 1});
  auto* bg = tile->AddComponent<engine::Image>();
  bg->SetSprite("button_rounded_rect");
  bg->SetType(engine::ImageType::Sliced);
  bg->SetColor(engine::math::Color(0.95f, 0.55f, 0.1f, 1));
  bg->SetRaycastTarget(false);
  engine::GameObject* icon = Child("Play", *tile, {0.25f, 0.38f}, {0.75f, 0.9f});
  auto* img = icon->AddComponent<engine::Image>();
  img->SetSprite("icon_video");
  img->SetPreserveAspect(true);
  img->SetRaycastTarget(false);
  engine::GameObject* line = Child("Label", *tile, {0, 0.05f}, {1, 0.38f});
  auto* text = line->AddComponent<engine::Text>();
  text->SetText("MORE\nTRUCKS");
  text->SetFontSize(40);
  text->SetBold(true);
  text->SetAlignment(engine::TextAnchor::MiddleCenter);
  text->SetColor(engine::math::Color(1, 1, 1, 1));
  text->SetRaycastTarget(false);
  tile_ = tile;
  return tile;
}

void PlovoVideoAd::ShowPlovoVideoAd(float y) {
  shown_ = true;
  y_ = y;
  if (engine::GameObject* c = container.get()) {
    auto p = c->transform().localPosition();
    // Only the height changes; x and z keep the container's own values.
    p.y = y;
    c->transform().SetLocalPosition(p);
    // Activated explicitly, because a reused tile may have been switched off by HidePlovoVideoAd.
    Tile(*c)->SetActive(true);
  }
  engine::Trace::Emit("ad", {{"event", "display"}, {"ad_type", "house_tile"}, {"y", y}});
}

void PlovoVideoAd::HidePlovoVideoAd() {
  // Tested before shown_ is cleared, so a hide without a showing leaves no trace event.
  if (shown_) engine::Trace::Emit("ad", {{"event", "hide"}, {"ad_type", "house_tile"}});
  shown_ = false;
  if (engine::GameObject* t = tile_.get()) t->SetActive(false);
}

}  // namespace game
