/*
 * Builds a strip of level dots from layout data read with the component, then keeps or destroys
 * the strip depending on the current level. Awake finds the parts, lets Create fill them and spawn
 * the dots, and calls Initialize to colour them. The level range and the order of the dots link
 * the two steps: dot i stands for level minLevel + i. World names come from a LevelsProgress on
 * the parent object, so the strip has to sit directly under it to get labels.
 */
#include "game/ui/progress_level.h"

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progression/upgrades.h"
#include "game/run/level_type.h"
#include "game/run/levels_manager.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/level_bar.h"
#include "game/ui/level_dot.h"
#include "game/ui/levels_progress.h"

namespace game {
namespace {
template <typename F>
void Read(F& into, const nlohmann::json& v, engine::LoadContext& ctx) {
  engine::ReadField(into, v, ctx);
}

const auto kReg = engine::ComponentType<ProgressLevel>("ProgressLevel")
                      .Field("minLevel", &ProgressLevel::minLevel)
                      .Field("maxLevel", &ProgressLevel::maxLevel)
                      .Field("dots", &ProgressLevel::dots)
                      .Field("dotPref", &ProgressLevel::dotPref)
                      .Field("startCity", &ProgressLevel::startCity)
                      .Field("endCity", &ProgressLevel::endCity)
                      .Field("par", &ProgressLevel::par)
                      .Custom("start",
                              [](ProgressLevel& p, const nlohmann::json& v, engine::LoadContext& c) {
                                Read(p.layout.start, v, c);
                                // Either "start" or "levelsCount" in the data marks the layout as
                                // present; the other layout fields alone do not, and Awake would
                                // then build nothing.
                                p.hasLayout = true;
                              })
                      .Custom("end", [](ProgressLevel& p, const nlohmann::json& v,
                                        engine::LoadContext& c) { Read(p.layout.end, v, c); })
                      .Custom("levelsCount",
                              [](ProgressLevel& p, const nlohmann::json& v, engine::LoadContext& c) {
                                Read(p.layout.levelsCount, v, c);
                                p.hasLayout = true;
                              })
                      .Custom("first", [](ProgressLevel& p, const nlohmann::json& v,
                                          engine::LoadContext& c) { Read(p.layout.first, v, c); })
                      .Custom("last", [](ProgressLevel& p, const nlohmann::json& v,
                                         engine::LoadContext& c) { Read(p.layout.last, v, c); })
                      .Custom("signs", [](ProgressLevel& p, const nlohmann::json& v, engine::LoadContext& c) {
                        Read(p.layout.signs, v, c);
                      });

// Gives null when nothing of that name is found, which the callers test before use.
engine::GameObject* Child(engine::GameObject& root, const char* name) {
  engine::Transform* t = root.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

void Label(engine::Image* picture, const std::string& s) {
  if (!picture) return;
  engine::GameObject* g = Child(picture->gameObject(), ProgressLevel::kWorldNameName);
  if (auto* t = g ? g->GetComponent<engine::Text>() : nullptr) t->SetText(s);
}

std::string Upper(std::string s) {
  // Changes the letters a to z alone; other bytes, such as those of accented UTF-8 letters, pass
  // through untouched.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
}  // namespace

void ProgressLevel::Awake() {
  // Has to come before Create, which writes into the parts found here.
  FindParts();
  if (!hasLayout) return;
  Create(layout.start, layout.end, layout.levelsCount, layout.first, layout.last, layout.signs);
  // At once as well as before the panel's first frame: a strip of another world is never drawn.
  Initialize();
}

void ProgressLevel::FindParts() {
  if (!par) par = Child(gameObject(), kDotsName);
  if (!startCity)
    if (auto* g = Child(gameObject(), kStartCityName)) startCity = g->GetComponent<engine::Image>();
  if (!endCity)
    if (auto* g = Child(gameObject(), kEndCityName)) endCity = g->GetComponent<engine::Image>();
}

void ProgressLevel::Create(const std::string& start, const std::string& end, int num, int s1, int e,
                           const std::vector<std::string>& att) {
  // Missing pictures are skipped, and Label accepts null, so a strip without city images still
  // gets its dots.
  if (startCity) startCity->SetSprite(start);
  if (endCity) endCity->SetSprite(end);
  Label(startCity.get(), WorldName(start));
  Label(endCity.get(), WorldName(end));
  // Both bounds are zero-based level indices and both belong to the strip, as the test in
  // Initialize shows.
  minLevel = s1;
  maxLevel = e;
  // Without a dots holder the dots hang directly under the strip.
  engine::Transform* parent = par ? &par->transform() : &transform();
  bool firstSignBar = true;  // signs alternate above and below, starting above
  // The dots are placed around the middle: with num 5 the x offsets are -300, -150, 0, 150 and
  // 300, and with num 2 they are -75 and 75.
  for (int i = 0; i < num; ++i) {
    engine::GameObject* go = engine::Instantiate(dotPref, parent);
    LevelDot* dot = go ? go->GetComponent<LevelDot>() : nullptr;
    if (!dot) {
      engine::Log::Error("ProgressLevel '{}': the dot template '{}' has no LevelDot", gameObject().Path(),
                         dotPref.path);
      // A template without LevelDot would fail the same way for each remaining dot, so the build
      // stops after one error.
      return;
    }
    // All bars go dark first, so the dot ends up with at most the one chosen below, whatever the
    // template had switched on.
    for (const auto& b : dot->bars)
      if (b) b->gameObject().SetActive(false);
    // A sign list shorter than the strip is allowed; the levels past its end count as having no
    // sign.
    const std::string sign = i < static_cast<int>(att.size()) ? att[i] : std::string();
    // Bar 1 is the plain one, bars 0 and 2 carry signs. Signs of "", "a", "", "b" choose bars 1,
    // 0, 1 and 2: a level without a sign does not advance the alternation.
    const std::size_t shown = sign.empty() ? 1 : (firstSignBar ? 0 : 2);
    if (!sign.empty()) firstSignBar = !firstSignBar;
    // Players see levels counted from 1: with s1 = 10 the first dot reads 11.
    dot->SetNumber(s1 + i + 1);
    if (shown < dot->bars.size() && dot->bars[shown]) {
      LevelBar& bar = *dot->bars[shown];
      bar.gameObject().SetActive(true);
      if (!sign.empty() && bar.icon) bar.icon->SetSprite(sign);
    }
    // Dots sit side by side, centred on the strip.
    if (auto* rt = dynamic_cast<engine::RectTransform*>(&go->transform()))
      rt->SetAnchoredPosition({(static_cast<float>(i) - static_cast<float>(num - 1) / 2) * kDotSpacing, 0});
    // Appended in level order, which Initialize relies on to turn an index back into a level.
    dots.emplace_back(dot);
  }
}

std::string ProgressLevel::WorldName(const std::string& picture) const {
  engine::Transform* up = transform().parent();
  const LevelsProgress* map = up ? up->gameObject().GetComponent<LevelsProgress>() : nullptr;
  if (!map || picture.empty()) return {};
  // The position in locationsImg is used as the LevelType value, so that list must keep the order
  // of the enum. If a picture is listed twice, the first entry names it.
  for (std::size_t i = 0; i < map->locationsImg.size(); ++i)
    if (map->locationsImg[i] == picture)
      return Upper(ChooseWorldPanel::LocationText(static_cast<LevelType>(i)));
  return {};
}

void ProgressLevel::Initialize() {
  const LevelsManager* lm = LevelsManager::Ins();
  const int count = lm ? static_cast<int>(lm->levels.size()) : 0;
  // Levels repeat after the last one: with 30 levels, a stored level of 32 gives index 2. The test
  // on count avoids a modulo by zero when there is no manager or its list is empty; the stored
  // level is then used as it is.
  const int index = count > 0 ? Upgrades::Level() % count : Upgrades::Level();
  if (index < minLevel || index > maxLevel) {
    gameObject().SetActive(false);  // gone this frame already, not when the destroy lands
    engine::Destroy(&gameObject());
    return;
  }
  for (std::size_t i = 0; i < dots.size(); ++i) {
    // A dot that is gone is skipped but keeps its slot, so the later dots still match their
    // levels.
    if (!dots[i]) continue;
    const int level = minLevel + static_cast<int>(i);
    if (level < index) {
      dots[i]->Green();
    } else if (level == index) {
      dots[i]->Orange();
    } else {
      dots[i]->Grey();
    }
  }
}

}  // namespace game
