/*
 * Builds UI objects from JSON scenes and checks that the fields reach the components, that a bad
 * value is reported, and that button actions named in a scene are called. A scene is registered
 * under a name and loaded, and its objects are looked up by path after a step. Errors do not come
 * back from the load call; they are read afterwards from the world's SceneManager. The probe
 * component and its action are registered during static initialisation, before a test loads a
 * scene that names them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/scene_manager.h"
#include "engine/core/component_registry.h"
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
#include "engine/ui/ui_actions.h"

using namespace engine;
using nlohmann::json;

namespace {

// A component with a method that a scene can bind to a button; the counter shows whether the
// method ran on this instance.
struct SettingsProbe : Component {
  TORBAKK_COMPONENT(SettingsProbe)
  int audioPresses = 0;
  void AudioButton() { ++audioPresses; }
};
const auto kProbeReg = ComponentType<SettingsProbe>("SettingsProbe");
// The string is the exact key that a scene's "action" field must carry, so renaming it here means
// changing the JSON below too.
const bool kActions = UIActions::Method("SettingsProbe.AudioButton", &SettingsProbe::AudioButton);

// Some values are out of range on purpose: the alpha of 1.5 and the fill amount of 2 must both be
// clamped to 1. The scroll rect names its content by path although that object is a child listed
// after it. One anchor is given by name and another as the number 4, and both must give the same
// alignment.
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
  // The objects are looked up after this step, not straight after the load call.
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
  // The last two hex digits of the colour are its alpha: 0x80 is 128, about 0.502.
  EXPECT_NEAR(image->color().a, 128 / 255.0f, 1e-3);
  EXPECT_FALSE(w.FindByPath("UI/fuel")->GetComponent<Button>()->interactable());

  auto* text = w.FindByPath("UI/label")->GetComponent<Text>();
  EXPECT_EQ(text->text(), "Ünïcode ✓");
  EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
  EXPECT_TRUE(text->bold());
  // The scene does not set this flag, so false is the default for text.
  EXPECT_FALSE(text->raycastTarget());

  auto* list = w.FindByPath("UI/list");
  EXPECT_EQ(list->GetComponent<CanvasGroup>()->alpha(), 1.0f);
  auto* scroll = list->GetComponent<ScrollRect>();
  // Compares addresses: the path must resolve to the very transform in this scene, not to a copy.
  EXPECT_EQ(scroll->content.get(), &w.FindByPath("UI/list/content")->transform());
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.0f);

  auto* sign = w.FindByPath("sign");
  EXPECT_EQ(sign->GetComponent<TextMesh>()->anchor(), TextAnchor::MiddleCenter);
  EXPECT_TRUE(sign->GetComponent<SpriteRenderer>()->flipX());
}

TEST(UiContent, BadEnumNameIsALoadErrorNamingTheField) {
  World w;
  // In nlohmann JSON, a braced list of pairs that start with a string becomes an object, and one
  // more pair of braces around it makes an array with that object as its element.
  json scene = {{"objects",
                 {{{"name", "UI"},
                   {"rect", json::object()},
                   {"components", {{{"type", "Image"}, {"material", "gold"}}}}}}}};
  SceneManager::RegisterScene("Bad", scene);
  SceneManager::LoadScene("Bad");
  w.Step(1.0 / 60);
  // One bad field keeps the whole object out of the scene, not just its component.
  EXPECT_EQ(w.FindByPath("UI"), nullptr);
  const std::string msg = w.Get<SceneManager>().lastError();
  EXPECT_NE(msg.find("material"), std::string::npos) << msg;
  // The message must also offer an accepted value, not just name the field.
  EXPECT_NE(msg.find("grey"), std::string::npos) << msg;
}

TEST(UiContent, SceneBoundButtonActionsRunOnClick) {
  World w;
  SceneManager::RegisterScene("Settings", json::parse(R"({"objects": [
    {"name": "UI", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "settings panel", "rect": {}, "components": [{"type": "SettingsProbe"}], "children": [
        {"name": "audio", "rect": {}, "components": [{"type": "Image"},
          {"type": "Button", "onClick": [{"target": "UI/settings panel", "action": "SettingsProbe.AudioButton"}]}]}]}]}]})"));
  SceneManager::LoadScene("Settings");
  w.Step(1.0 / 60);
  int codeHandlers = 0;
  // A handler added in code joins the one bound by the scene, and a single click must run both.
  w.FindByPath("UI/settings panel/audio")->GetComponent<Button>()->onClick.Add([&] { ++codeHandlers; });
  EXPECT_TRUE(w.Get<EventSystem>().ClickPath("UI/settings panel/audio"));
  EXPECT_EQ(w.FindByPath("UI/settings panel")->GetComponent<SettingsProbe>()->audioPresses, 1);
  EXPECT_EQ(codeHandlers, 1);

  // The action name is misspelt on purpose. It has to be reported when the scene loads, without
  // waiting for a click.
  SceneManager::RegisterScene("Typo", json::parse(R"({"objects": [{"name": "b", "rect": {}, "components": [
    {"type": "Button", "onClick": [{"target": "b", "action": "SettingsProbe.AudioButon"}]}]}]})"));
  SceneManager::LoadScene("Typo");
  w.Step(1.0 / 60);
  EXPECT_NE(w.Get<SceneManager>().lastError().find("unknown action 'SettingsProbe.AudioButon'"),
            std::string::npos)
      << w.Get<SceneManager>().lastError();
}

}  // namespace
