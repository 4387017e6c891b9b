/*
 * Drives the challenge button from two values: whether the mode is open and how many levels
 * remain. OnEnable reads the open state once for the greys, padlock and texts, then starts a
 * repeating Refresh that updates only the count. A press passes through PressPop to ButtonAnim,
 * which asks for the open state again before it switches panels.
 */
#include "game/ui/challenge_button_ui.h"

#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/ads/pm.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/panel_manager.h"
#include "game/ui/press_pop.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<ChallengeButtonUI>("ChallengeButtonUI")
                      .Field("levelsToText", &ChallengeButtonUI::levelsToText)
                      .Field("padlock", &ChallengeButtonUI::padlock)
                      .Field("textLocked", &ChallengeButtonUI::textLocked)
                      .Field("textUnlocked", &ChallengeButtonUI::textUnlocked)
                      .Field("car1Icon", &ChallengeButtonUI::car1Icon);

const bool kActions =
    engine::UIActions::Method("ChallengeButtonUI.ChallangeButton", &ChallengeButtonUI::ChallangeButton);

void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

std::string LevelsText(long long n) { return std::to_string(n) + " levels to"; }

}  // namespace

long long ChallengeButtonUI::LevelsToGo() {
  static const std::string key = ChallengeModeManager::kRemoteLevelsToUnlock;  // read every second
  const int threshold = PM::GetRemoteParameterInt(key, ChallengeModeManager::kLevelsToUnlockDefault);
  // During a challenge Level() holds the challenge level, so the saved normal level is read
  // instead. A threshold of 20 and a normal level of 14 give 6.
  const int level = GameManager::OpenWorldChallenge() ? Upgrades::NormalModeLevel() : Upgrades::Level();
  // In 64 bits: a stored level can be any int, and the difference must not overflow.
  return static_cast<long long>(threshold) - level;
}

std::string ChallengeButtonUI::LevelsToText() { return LevelsText(LevelsToGo()); }

void ChallengeButtonUI::OnEnable() {
  const bool open = ChallengeModeManager::OpenChallengeUnlocked();
  if (open)
    engine::World::Current().prefs().SetInt(ChallengeModeManager::kPrefsWorldChallengeUnlocked,
                                            ChallengeModeManager::kFlagSet);
  const bool locked = !open;
  for (engine::Image* img : gameObject().GetComponentsInChildren<engine::Image>(true))
    img->SetMaterial(locked ? engine::UIMaterial::Grey : engine::UIMaterial::Normal);
  GreyTexts(locked);
  SetShown(padlock.get(), locked);
  SetShown(textLocked.get(), locked);
  SetShown(textUnlocked.get(), open);
  // ButtonAnim sets this latch and nothing else in the class clears it; without the reset the
  // button would work only once.
  isButtonAnim = false;
  // Cancelled first so that enabling again cannot stack a second timer. The direct Refresh fills
  // the text at once, as the timer's first run is a second away.
  CancelInvoke();
  Refresh();
  InvokeRepeating([this] { Refresh(); }, kRefreshSeconds, kRefreshSeconds);
  SetShown(car1Icon.get(), !TrucksManager::IsUnlocked(ChallengeModeManager::kChallengeTruckId));
}

void ChallengeButtonUI::OnDisable() { CancelInvoke(); }

void ChallengeButtonUI::GreyTexts(bool locked) {
  // Colours are recorded once, before the first greying. Reading them again on a locked button
  // would record the grey, and unlocking could not bring the real colours back.
  if (textColours_.empty())
    for (engine::Text* t : gameObject().GetComponentsInChildren<engine::Text>(true))
      textColours_.emplace_back(t, t->color());
  for (auto& [text, colour] : textColours_) {
    if (!text) continue;
    // Luminance, dimmed so that white lettering reads as switched off too.
    const float y = kLockedTextDim * (0.299f * colour.r + 0.587f * colour.g + 0.114f * colour.b);
    // White becomes 0.7 in each channel and pure red about 0.21; alpha is kept, so a translucent
    // text stays translucent.
    text->SetColor(locked ? engine::math::Color{y, y, y, colour.a} : colour);
  }
}

void ChallengeButtonUI::Refresh() {
  if (!levelsToText) return;
  const long long n = LevelsToGo();
  // The flag is needed because 0 is a real count: a first count of 0 would match the initial
  // shownLevels_ and never be written.
  if (shown_ && n == shownLevels_) return;
  shown_ = true;
  shownLevels_ = n;
  levelsToText->SetText(LevelsText(n));
}

void ChallengeButtonUI::ChallangeButton() { PressPop::Then(this, &ChallengeButtonUI::ButtonAnim); }

void ChallengeButtonUI::ButtonAnim() {
  if (isButtonAnim || !ChallengeModeManager::OpenChallengeUnlocked()) return;
  isButtonAnim = true;
  PanelManager::HidePanels();
  PanelManager::Show(kPanelChooseWorld, 0);
  Vibration::PlaySlightLongVibe();
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::upgradeEngine);
}

}  // namespace game
