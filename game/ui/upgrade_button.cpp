/*
 * Drives one shop card from the wallet, the upgrade's level and the tutorial step. RefreshButton
 * recomputes the whole look on enabling and on a timer, choosing between the normal, video and
 * golden frame forms. Upgrade handles a press: golden frame and video offers go to the shop
 * through system, while a coin purchase is charged here and passed to UpgradePowerUp. That method
 * adds the levels, starts the row bonus, records the event and has the shop set its buttons again.
 * RefreshButton and Upgrade share byVideo and isGoldenFrame_, so a press follows the form last
 * drawn.
 */
#include "game/ui/upgrade_button.h"

#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/kit/kordex.h"
#include "game/progression/upgrade_buttons.h"
#include "game/progression/upgrades.h"
#include "game/run/tutorial.h"
#include "game/ui/add_coin_text.h"
#include "game/ui/button_shine.h"
#include "game/ui/game_panel.h"
#include "game/ui/rotating_anim.h"
#include "game/ui/update_progress.h"

namespace game {
namespace {

// Field names are the keys scene data uses; note that the member type is stored under "videoType".
const auto kReg = engine::ComponentType<UpgradeButton>("UpgradeButton")
                      .Field("valueText", &UpgradeButton::valueText)
                      .Field("lvlText", &UpgradeButton::lvlText)
                      .Field("lvlNumberText", &UpgradeButton::lvlNumberText)
                      .Field("golden_fame_lvl_text", &UpgradeButton::golden_fame_lvl_text)
                      .Field("key", &UpgradeButton::key)
                      .Field("videoButton", &UpgradeButton::videoButton)
                      .Field("normalButton", &UpgradeButton::normalButton)
                      .Field("goldenFrame", &UpgradeButton::goldenFrame)
                      .Field("system", &UpgradeButton::system)
                      .Field("shine", &UpgradeButton::shine)
                      .Field("rotating", &UpgradeButton::rotating)
                      .Field("videoType", &UpgradeButton::type)
                      .Field("upgradeType", &UpgradeButton::upgradeType)
                      .Field("updateProgress", &UpgradeButton::updateProgress)
                      .Field("shineBeam", &UpgradeButton::shineBeam)
                      .Field("oneTime", &UpgradeButton::oneTime);

const bool kActions = engine::UIActions::Method("UpgradeButton.Upgrade", &UpgradeButton::Upgrade);

void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void SetShown(engine::Image* img, bool on) {
  if (img) img->gameObject().SetActive(on);
}

// Tutorial steps where only the fuel upgrade may be bought.
bool FuelOnlyStep() {
  const TutorialSteps step = Tutorial::CurrStep();
  return step == TutorialSteps::BuyFuel || step == TutorialSteps::SecondDrive;
}

// Rounds to the nearest whole coin for display only, so 149.6 reads "150" while the purchase still
// compares and charges the unrounded cost.
std::string CostText(float cost) { return std::to_string(static_cast<long long>(std::lround(cost))); }

}  // namespace

void UpgradeButton::OnEnable() {
  ResetOneTime();
  interval_ = 0;
  RefreshButton();
}

void UpgradeButton::OnDisable() { ResetOneTime(); }

// Shrinks the oneTime image to nothing and rearms its pop, so the golden frame animates it once
// per enabling and not on every refresh.
void UpgradeButton::ResetOneTime() {
  if (oneTime) oneTime->transform().SetLocalScale({0, 0, 0});
  oneTimeAnim_ = false;
}

// Polling picks up wallet and level changes made elsewhere without a notification. The timer runs
// on frame time, so a refresh comes on the first frame at or past kRefreshInterval.
void UpgradeButton::Update() {
  interval_ += engine::Time::deltaTime();
  if (interval_ < kRefreshInterval) return;
  interval_ = 0;
  RefreshButton();
}

// Runs once, before RefreshButton first tints anything: the colours saved here are the ones
// restored later, and collecting again from a greyed card would save the grey. Graphics added
// under the button afterwards are not tinted.
void UpgradeButton::CollectGraphics() {
  if (collected_) return;
  collected_ = true;
  for (engine::Image* img : gameObject().GetComponentsInChildren<engine::Image>(true))
    imgs_.emplace_back(img);
  for (engine::Text* t : gameObject().GetComponentsInChildren<engine::Text>(true))
    texts_.push_back({engine::Ref<engine::Text>(t), t->color()});
  if (engine::Image* face = GetComponent<engine::Image>()) {
    card_ = face;
    cardColour_ = face->color();
  }
}

engine::math::Color UpgradeButton::Greyed(const engine::math::Color& c) {
  // The luminance the grey image material draws with, dimmed: white text on a grey card must
  // read as off too.
  constexpr float kShade = 0.65f;
  // White becomes 0.65 on each channel and pure red 0.299 * 0.65, about 0.19. Alpha is kept, so
  // faded texts stay faded.
  const float y = (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) * kShade;
  return {y, y, y, c.a};
}

void UpgradeButton::RefreshButton() {
  Upgrades* up = Upgrades::Ins();
  if (!up) return;
  CollectGraphics();

  // Every pass starts with the golden frame off and turns it on again further down if it still
  // applies; otherwise a frame that moved to another upgrade would stay here.
  SetShown(goldenFrame.get(), false);
  SetShown(shineBeam.get(), false);
  isGoldenFrame_ = false;

  const bool max = Upgrades::IsMax(key);
  const float cost = up->GetCost(key);
  const int level = Upgrades::GetLevel(key);
  if (valueText) valueText->SetText(CostText(cost));
  if (lvlText) lvlText->SetText("Level " + std::to_string(level));
  // The level is on the line above; this one says how far the upgrade goes.
  if (lvlNumberText) lvlNumberText->SetText("max " + std::to_string(Upgrades::MaxUpgradeLevel(key)));

  // The steps from here depend on their order: each may override inactive or video as set by the
  // ones before, and the tint at the end uses the final result.
  inactive = max || Upgrades::Coins() < cost;
  bool video = inactive && byVideo;
  // Once the level is affordable the video offer is dropped for good, not just hidden: falling
  // short of coins again does not bring it back by itself.
  if (!inactive) {
    byVideo = false;
    video = false;
  }
  // The tutorial allows no video offer, and in its fuel steps every other upgrade is greyed even
  // when the coins suffice. Upgrade makes the same check on a press.
  if (Tutorial::IsTutorial()) {
    video = false;
    if (FuelOnlyStep() && key != Upgrades::kKeyFuel) inactive = true;
  }
  if (max) {
    if (valueText) valueText->SetText("MAX");
    video = false;
  }
  SetShown(videoButton.get(), video);
  SetShown(normalButton.get(), !video);
  // A card offering a video can be pressed without the coins, so it must not be grey.
  if (video) inactive = false;

  // The golden frame comes last because it beats both other forms, including the grey of an
  // unaffordable level. A maxed upgrade never gets it.
  if (!max && upgradeType == UpgradeButtons::shared.CurrentGoldenFrame && !Tutorial::IsTutorial()) {
    inactive = false;
    SetShown(videoButton.get(), false);
    SetShown(normalButton.get(), false);
    SetShown(goldenFrame.get(), true);
    SetShown(shineBeam.get(), true);
    SetShown(oneTime.get(), true);
    isGoldenFrame_ = true;
    // Refreshes repeat several times a second; without the flag each would restart the scale tween
    // and the pop would not settle.
    if (!oneTimeAnim_ && oneTime) {
      engine::Tween::Kill(&oneTime->transform());
      engine::TweenScale(&oneTime->transform(), 1.0f, kOneTimeSeconds).SetEase(engine::Ease::OutBack);
      oneTimeAnim_ = true;
    }
  }

  for (auto& img : imgs_)
    if (img) img->SetMaterial(inactive ? engine::UIMaterial::Grey : engine::UIMaterial::Normal);
  for (auto& [text, colour] : texts_)
    if (text) text->SetColor(inactive ? Greyed(colour) : colour);
  // One grey for every card that is off: their own colours differ in brightness.
  if (card_) card_->SetColor(inactive ? kInactiveCard : cardColour_);

  // No coins and isNewLevel false: this only redraws the dots and pays no bonus.
  if (updateProgress && system) updateProgress->SetProgress(0, level, &system->gameObject(), false);
  if (golden_fame_lvl_text)
    golden_fame_lvl_text->SetText("+" + std::to_string(UpgradeButtons::GoldenFrameReward()));
}

void UpgradeButton::Upgrade() {
  const bool tutorial = Tutorial::IsTutorial();
  if (tutorial && FuelOnlyStep() && key != Upgrades::kKeyFuel) return;
  Upgrades* up = Upgrades::Ins();
  if (!up) return;

  // A quick second press would otherwise start from a half-shrunk scale. The two yoyo loops go
  // from 1 to 0.9 and back, 0.1 s each way.
  engine::Tween::Kill(&transform());
  transform().SetLocalScale({1, 1, 1});
  engine::TweenScale(&transform(), kPressScale, kPressSeconds)
      .SetEase(engine::Ease::OutQuart)
      .SetLoops(2, engine::LoopType::Yoyo);

  const float cost = up->GetCost(key);
  const bool max = Upgrades::IsMax(key);
  // Worked out afresh from the wallet, because RefreshButton clears inactive for video and golden
  // frame cards whether or not the coins suffice.
  inactive = Upgrades::Coins() < cost || max;

  if (isGoldenFrame_ && !max && !tutorial) {
    if (system) system->UpgradeForVideo(VIDEO::GOLDEN_FRAME, key);
  } else if (byVideo && !max && !tutorial) {
    if (system) system->UpgradeForVideo(type, key);
  } else if (Upgrades::Coins() >= cost && !inactive) {
    // Charges the cost read before the level rises; UpgradePowerUp raises the level, after which
    // GetCost answers for the new one.
    Upgrades::SetCoins(Upgrades::Coins() - cost);
    UpgradePowerUp(false, 1, false);
    RefreshButton();
  }
}

void UpgradeButton::UpgradePowerUp(bool forVideo, int value, bool fromGoldenFrame) {
  Upgrades* up = Upgrades::Ins();
  if (!up) return;
  up->AddLevel(key, value);
  AddLevelText();

  // Both values are read after AddLevel, so the bonus is a share of the next level's price: at a
  // price of 500, 0.6 * 500 = 300 goes into RoundTo50.
  const int level = Upgrades::GetLevel(key);
  // Saturating: a stored level far out of range gives a cost beyond an int.
  const int bonus = engine::math::Mathf::FloorToInt(Upgrades::RoundTo50(kBonusShare * up->GetCost(key)));
  if (updateProgress && system) updateProgress->SetProgress(bonus, level, &system->gameObject(), true, value);

  const Kordex::Parameters params{{"upgrade_name", key}, {"level", std::to_string(level)}};
  if (fromGoldenFrame) {
    if (AudioManager* audio = AudioManager::Ins()) audio->Sound(AudioManager::Sounds::bestRecord, 1);
    Kordex::SendEvent(UpgradeButtons::kEventFromGoldenFrame, params);
    // Taking either free offer ends the golden frame for the whole shop, as the field is shared by
    // its buttons. A coin purchase leaves it alone and records the upgrade in lastUpgraded
    // instead.
    UpgradeButtons::shared.CurrentGoldenFrame = UpgradesEnum::NONE;
    if (system) system->lastUpgraded = UpgradesEnum::NONE;
  } else if (forVideo) {
    Kordex::SendEvent(UpgradeButtons::kEventFromVideo, params);
    UpgradeButtons::shared.CurrentGoldenFrame = UpgradesEnum::NONE;
    if (system) system->lastUpgraded = UpgradesEnum::NONE;
  } else {
    Kordex::SendEvent(UpgradeButtons::kEventForCoins, params);
    if (system) system->lastUpgraded = upgradeType;
    if (Upgrades::Coins() < up->GetCost(key) && !Upgrades::IsMax(key)) {
      byVideo = false;
      RefreshButton();
    }
    // Buying fuel is what moves the tutorial on, and only from the BuyFuel step; a later fuel
    // purchase must not set the step again.
    if (Tutorial::IsTutorial() && Tutorial::CurrStep() == TutorialSteps::BuyFuel &&
        key == Upgrades::kKeyFuel) {
      if (GamePanel* panel = GamePanel::Instance(); panel && panel->dimmer)
        panel->dimmer->gameObject().SetActive(false);
      Tutorial::SetCurrStep(TutorialSteps::SecondDrive);
    }
  }

  // Comes after the branches above, so the shop sets its buttons with lastUpgraded, the golden
  // frame and the tutorial step already up to date.
  if (system) system->SetButtons();
  EngineSound(upgradeType);
  Vibration::PlaySlightLongVibe();
}

void UpgradeButton::AddLevelText() {
  if (!system) return;
  engine::GameObject* label = engine::Instantiate(system->addCoinTextPrefab, &transform());
  if (AddCoinText* text = label ? label->GetComponent<AddCoinText>() : nullptr) {
    text->Show("LEVEL UP", false, kLevelTextFrom, 0, kLevelTextSeconds);
    // No coin beside it: the words take the middle of the card instead of the coin label's
    // room to the right, which ran past the card's edge.
    if (engine::RectTransform* rt = text->text ? text->text->rectTransform() : nullptr) {
      rt->SetAnchoredPosition({0, rt->anchoredPosition().y});
      rt->SetSizeDelta({0, rt->sizeDelta().y});
    }
  }
}

// The sound follows the button's own upgradeType; NONE is silent.
void UpgradeButton::EngineSound(UpgradesEnum) {
  AudioManager* audio = AudioManager::Ins();
  if (!audio) return;
  switch (upgradeType) {
    case UpgradesEnum::ENGINE:
      audio->Sound(AudioManager::Sounds::upgradeEngine, 1);
      break;
    case UpgradesEnum::FUEL:
      audio->Sound(AudioManager::Sounds::upgradeFuel, 1);
      break;
    case UpgradesEnum::MORECOINS:
      audio->Sound(AudioManager::Sounds::upgradeMorecoins, 1);
      break;
    case UpgradesEnum::NONE:
      break;
  }
}

void UpgradeButton::PlayShine() {
  if (shine) shine->Shine();
  if (rotating) rotating->OneShot();
}

}  // namespace game
