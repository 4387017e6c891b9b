#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/component_registry.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"

using namespace engine;
using nlohmann::json;

namespace {

json UiScene() {
  return json::parse(R"({"objects": [
    {"name": "UI", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
      {"name": "list", "rect": {"sizeDelta": [300, 400]},
       "components": [{"type": "ScrollRect", "content": "UI/list/content"}, {"type": "CanvasGroup", "alpha": 1.5}],
       "children": [{"name": "content", "rect": {"anchors": [0, 1, 1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 1000]}}]},
      {"name": "fuel", "rect": {"sizeDelta": [200, 40]}, "components": [
        {"type": "Image", "sprite": "bar", "imageType": "filled", "fillMethod": "horizontal", "fillAmount": 2,
         "material": "grey", "color": "#FF000080"},
        {"type": "Button", "interactable": false}]},
      {"name": "label", "rect": {}, "components": [
        {"type": "Text", "text": "Ünïcode ✓", "fontSize": 48, "alignment": "middleCenter", "bold": true}]}
    ]},
    {"name": "sign", "components": [{"type": "TextMesh", "text": "RECORD!", "anchor": 4, "characterSize": 0.2},
                                    {"type": "SpriteRenderer", "sprite": "coin", "flipX": true}]}
  ]})");
}

TEST(UiContent, SceneFilesBuildTheUiComponents) {
  World w;
  SceneManager::RegisterScene("Ui", UiScene());
  SceneManager::LoadScene("Ui");
  w.Step(1.0 / 60);

  auto* canvas = w.FindByPath("UI")->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, 2);
  EXPECT_EQ(w.Get<EventSystem>().SortedCanvases().size(), 1u);

  auto* image = w.FindByPath("UI/fuel")->GetComponent<Image>();
  EXPECT_EQ(image->sprite(), "bar");
  EXPECT_EQ(image->type(), ImageType::Filled);
  EXPECT_EQ(image->fillAmount(), 1.0f);
  EXPECT_EQ(image->material(), UIMaterial::Grey);
  EXPECT_NEAR(image->color().a, 128 / 255.0f, 1e-3);
  EXPECT_FALSE(w.FindByPath("UI/fuel")->GetComponent<Button>()->interactable());

  auto* text = w.FindByPath("UI/label")->GetComponent<Text>();
  EXPECT_EQ(text->text(), "Ünïcode ✓");
  EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
  EXPECT_TRUE(text->bold());
  EXPECT_FALSE(text->raycastTarget());

  auto* list = w.FindByPath("UI/list");
  EXPECT_EQ(list->GetComponent<CanvasGroup>()->alpha(), 1.0f);
  auto* scroll = list->GetComponent<ScrollRect>();
  EXPECT_EQ(scroll->content.get(), &w.FindByPath("UI/list/content")->transform());
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.0f);

  auto* sign = w.FindByPath("sign");
  EXPECT_EQ(sign->GetComponent<TextMesh>()->anchor(), TextAnchor::MiddleCenter);
  EXPECT_TRUE(sign->GetComponent<SpriteRenderer>()->flipX());
}

TEST(UiContent, BadEnumNameIsALoadErrorNamingTheField) {
  World w;
  json scene = {{"objects",
                 {{{"name", "UI"},
                   {"rect", json::object()},
                   {"components", {{{"type", "Image"}, {"material", "gold"}}}}}}}};
  SceneManager::RegisterScene("Bad", scene);
  SceneManager::LoadScene("Bad");
  w.Step(1.0 / 60);
  EXPECT_EQ(w.FindByPath("UI"), nullptr);
  const std::string msg = w.Get<SceneManager>().lastError();
  EXPECT_NE(msg.find("material"), std::string::npos) << msg;
  EXPECT_NE(msg.find("grey"), std::string::npos) << msg;
}

}  // namespace
