#include "game/kit/plovo_video_ad.h"

#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/kit/plovo_plugin.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<PlovoVideoAd>("PlovoVideoAd")
                      .Field("downloadSeconds", &PlovoVideoAd::downloadSeconds)
                      .Field("container", &PlovoVideoAd::container);
}

void PlovoVideoAd::Initialize() {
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
  return world().time().realtimeSinceStartup - createdAt_ >= downloadSeconds;
}

void PlovoVideoAd::ShowPlovoVideoAd(float y) {
  shown_ = true;
  y_ = y;
  if (engine::GameObject* c = container.get()) {
    auto p = c->transform().localPosition();
    p.y = y;
    c->transform().SetLocalPosition(p);
  }
  engine::Trace::Emit("ad", {{"event", "display"}, {"ad_type", "house_tile"}, {"y", y}});
}

void PlovoVideoAd::HidePlovoVideoAd() {
  if (shown_) engine::Trace::Emit("ad", {{"event", "hide"}, {"ad_type", "house_tile"}});
  shown_ = false;
}

}  // namespace game
