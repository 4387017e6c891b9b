/*
 * Logs a level loading failure and puts it on a full-screen canvas. Show finds or creates the
 * single notice and stores the message; Awake builds the canvas, the dark background and the text
 * under it. Both write the text, so the message appears whether Awake runs before or after Show
 * stores it.
 */
#include "game/run/level_load_error.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {
namespace {
using engine::math::Color;
using engine::math::Vector2;

const auto kReg = engine::ComponentType<LevelLoadError>("LevelLoadError");

// Creates a child stretched between two anchors, given as fractions of the parent. With zero
// offset and size delta it fills that area exactly: {0.08, 0.2} to {0.92, 0.8} covers the middle
// 84% by 60%.
engine::GameObject* Rect(const char* name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax) {
  engine::GameObject* go = engine::GameObject::Create(name, true);
  go->transform().SetParent(&parent, false);
  auto* rt = dynamic_cast<engine::RectTransform*>(&go->transform());
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta({0, 0});
  return go;
}
}  // namespace

LevelLoadError* LevelLoadError::Current() { return engine::FindObjectOfType<LevelLoadError>(); }

LevelLoadError* LevelLoadError::Show(const std::string& message) {
  engine::Log::Error("{}", message);
  LevelLoadError* notice = Current();
  if (!notice) notice = engine::GameObject::Create(kObjectName, true)->AddComponent<LevelLoadError>();
  notice->message_ = message;
  // text_ is empty until Awake has run; in that case Awake takes the text from message_.
  if (engine::Text* t = notice->text_.get()) t->SetText("Cannot load the level\n\n" + message);
  return notice;
}

void LevelLoadError::Awake() {
  auto* canvas = gameObject().AddComponent<engine::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  engine::GameObject* back = Rect("Background", transform(), {0, 0}, {1, 1});
  back->AddComponent<engine::Image>()->SetColor(Color(0.08f, 0.06f, 0.07f, 0.94f));
  engine::GameObject* row = Rect("Message", back->transform(), {0.08f, 0.2f}, {0.92f, 0.8f});
  auto* t = row->AddComponent<engine::Text>();
  t->SetFontSize(44);
  t->SetAlignment(engine::TextAnchor::MiddleCenter);
  t->SetColor(Color(1, 0.85f, 0.8f, 1));
  t->SetText("Cannot load the level\n\n" + message_);
  text_ = t;
}

}  // namespace game
