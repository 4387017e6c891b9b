/*
 * Drives the in-game screen through its two phases, the shop before a run and the widgets during
 * it. Show prepares the first phase from the stored progress, the tutorial step and the challenge
 * flag. StartGameButton switches to the second: it moves the shop away, tells GameManager to begin
 * and schedules the shop's removal. Update then polls the shared state each frame for the
 * hold-to-drive hint, the challenge timer and the end of the run, which runEnded_ lets it handle
 * once until ReOpen clears that flag.
 */
#include "game/ui/game_panel.h"

#include "engine/core/input.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/ads/crosspromo_controller.h"
#include "game/ads/pm.h"
#include "game/kit/kordex.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/additional_settings.h"
#include "game/ui/anim_exten.h"
#include "game/ui/anim_scale.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_level.h"
#include "game/ui/rate_me.h"
#include "game/ui/scaler.h"
#include "game/ui/tutorial_panel.h"
#include "game/util/time_format.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<GamePanel>("GamePanel")
                      .Field("key", &GamePanel::key)
                      .Field("popup", &GamePanel::popup)
                      .Field("progressBar", &GamePanel::progressBar)
                      .Field("coinsLabel", &GamePanel::coinsLabel)
                      .Field("canister", &GamePanel::canister)
                      .Field("restartButtonScaler", &GamePanel::restartButtonScaler)
                      .Field("settingButton", &GamePanel::settingButton)
                      .Field("upgradeButtons", &GamePanel::upgradeButtons)
                      .Field("upgradeButtonsParent", &GamePanel::upgradeButtonsParent)
                      .Field("changeCarButton", &GamePanel::changeCarButton)
                      .Field("challengeMode", &GamePanel::challengeMode)
                      .Field("holdToDrive", &GamePanel::holdToDrive)
                      .Field("holdToDriveText", &GamePanel::holdToDriveText)
                      .Field("levelProgress", &GamePanel::levelProgress)
                      .Field("dimmer", &GamePanel::dimmer)
                      .Field("levelTxt", &GamePanel::levelTxt)
                      .Field("challengeTxt", &GamePanel::challengeTxt)
                      .Field("timeToBeatText", &GamePanel::timeToBeatText)
                      .Field("yourTimeText", &GamePanel::yourTimeText)
                      .Field("toDisable", &GamePanel::toDisable);
const bool kActions =
    engine::UIActions::Method("GamePanel.StartGameButton", &GamePanel::StartGameButton) &&
    engine::UIActions::Method("GamePanel.ShowSettingsPanel", &GamePanel::ShowSettingsPanel) &&
    engine::UIActions::Method("GamePanel.RestartButton", &GamePanel::RestartButton);
const bool kReset = engine::StaticState::Register(GamePanel::shared);

constexpr float kSettingsScaleUp = 0.2f;  // s
constexpr float kSlideOut = 0.4f;         // s
constexpr float kHudScaleIn = 0.2f;       // s
constexpr float kDimmerFade = 0.2f;       // s
// The time box stands enlarged before the run and shrinks to 1 when it starts.
constexpr float kTimeBoxStartScale = 1.3f;
// Longer than the 0.4 s of kSlideOut, so the shop is not switched off in the middle of its slide.
constexpr float kShopOff = 0.5f;   // s after the start
constexpr float kShopDestroy = 3;  // s after the start

void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
void SetShown(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}
engine::Transform* TransformOf(engine::GameObject* g) { return g ? &g->transform() : nullptr; }
// Shows or hides a HUD widget with its scale animation, or at once without one.
void AnimateShown(engine::GameObject* g, bool on) {
  if (!g) return;
  auto* a = g->GetComponent<AnimScale>();
  if (!a) {
    g->SetActive(on);
  } else if (on) {
    a->Show();
  } else {
    a->Hide();
  }
}
void ShowAnimScale(engine::GameObject* g) { AnimateShown(g, true); }
bool RunOver() { return GameManager::shared.GameWin || GameManager::shared.GameLose; }
// The text's parent is taken as the box, so hiding or scaling it affects the text as well.
engine::GameObject* TimeBox(engine::Text* timeToBeatText) {
  return timeToBeatText ? timeToBeatText->gameObject().parentObject() : nullptr;
}
}  // namespace

void GamePanel::Awake() {
  shared.restartButtonUsed = false;
  if (!instance_) instance_ = this;
  // Kept before Show starts fading the dimmer from 0; read later, the colour could hold a
  // half-faded alpha.
  if (dimmer) dimmerAlpha_ = dimmer->color().a;
}

void GamePanel::Start() {
  for (ProgressLevel* p : gameObject().GetComponentsInChildren<ProgressLevel>(true)) p->Initialize();
  // A copy taken at the start, which this class does not refresh. The hint logic tests it, so a
  // change of the stored level during the run does not switch the hint.
  Upgrades::shared.LevelLocal = Upgrades::Level();
}

void GamePanel::Show() {
  engine::Prefs& prefs = world().prefs();
  // Written only while the key is absent, so it keeps the win count of the first showing.
  if (!prefs.HasKey(kPrefsGoldenFrameStartCounter))
    prefs.SetInt(kPrefsGoldenFrameStartCounter, GameManager::WinningsCounter());

  const bool challenge = GameManager::OpenWorldChallenge();
  // Both headlines go off first, so one left from an earlier showing cannot stand beside the new
  // one.
  SetShown(challengeTxt.get(), false);
  SetShown(levelTxt.get(), false);
  if (challenge) {
    SetShown(challengeTxt.get(), true);
    if (challengeTxt)
      challengeTxt->SetText("Challenge " + std::to_string(ChooseWorldPanel::shared.challangeID));
  } else if (levelTxt) {
    SetShown(levelTxt.get(), true);
    // The stored level starts at 0, so the first one reads LEVEL 1.
    levelTxt->SetText("LEVEL " + std::to_string(static_cast<long long>(Upgrades::Level()) + 1));
  }

  gameObject().SetActive(true);
  AnimExten::ScaleUp(TransformOf(settingButton.get()), kSettingsScaleUp, true);

  // StartGameButton writes this key, so the shop stays hidden until a run has been started once.
  // Its presence is what counts; the value is not read.
  const bool noFirst = prefs.HasKey(kPrefsNoFirst);
  SetShown(upgradeButtonsParent.get(), noFirst);
  SetShown(dimmer.get(), false);
  SetShown(levelProgress.get(), !challenge);

  if (Tutorial::IsTutorial()) {
    SetShown(levelTxt.get(), false);
    if (Tutorial::CurrStep() == TutorialSteps::BuyFuel) {
      const Upgrades* u = Upgrades::Ins();
      // A player who cannot pay for the fuel would be stuck at this step, so the tutorial returns
      // to the first drive to earn more. With a cost of 100 and 60 coins the step goes back;
      // GameOverPanel sets BuyFuel again when that drive runs dry.
      if (u && u->FuelCost() > Upgrades::Coins()) Tutorial::SetCurrStep(TutorialSteps::FirstDrive);
    }
    SetShown(levelProgress.get(), false);
    // Read again, because the check above may have changed it.
    const TutorialSteps step = Tutorial::CurrStep();
    if (step == TutorialSteps::FirstDrive) SetShown(upgradeButtonsParent.get(), false);
    if (step == TutorialSteps::BuyFuel && dimmer) {
      SetShown(dimmer.get(), true);
      // A fade left from an earlier showing would compete with the new one.
      engine::Tween::Kill(dimmer.get());
      // Fade in to the dimmer's own alpha: at full opacity it would black out the world behind the shop.
      engine::math::Color c = dimmer->color();
      c.a = 0;
      dimmer->SetColor(c);
      engine::TweenFade(dimmer.get(), dimmerAlpha_, kDimmerFade);
    }
  }

  Panel::Show();

  // These belong to the driving phase; StartGameButton brings them in.
  SetShown(restartButtonScaler.get(), false);
  SetShown(progressBar.get(), false);

  const ChallengeModeManager* cm = ChallengeModeManager::Ins();
  const LevelsManager* lm = LevelsManager::Ins();
  // Without the managers or with no levels, timeToBeat keeps its earlier value and the text below
  // still uses it.
  if (cm && lm && !lm->levels.empty())
    timeToBeat = ChallengeModeManager::TimeToBeatText(cm->GetTimeSec(lm->GetCurrLevel()));
  if (engine::GameObject* box = TimeBox(timeToBeatText.get())) {
    box->SetActive(challenge);
    box->transform().SetLocalScale({kTimeBoxStartScale, kTimeBoxStartScale, kTimeBoxStartScale});
  }
  if (timeToBeatText) timeToBeatText->SetText("time to beat: " + timeToBeat);

  // The rating prompt takes precedence: when it opens, the promo is put away and the rest of Show
  // is skipped.
  if (RateMe::TryShowRateMe()) {
    HideCrossPromo();
    return;
  }
  if (noFirst) {
    if (CrosspromoController* cp = CrosspromoController::Ins()) cp->ShowCrossPromo();
  } else {
    HideCrossPromo();
  }
}

void GamePanel::HideCrossPromo() {
  if (CrosspromoController* cp = CrosspromoController::Ins()) cp->HidePlovoVideoAd();
}

void GamePanel::Hide() {
  HideCrossPromo();
  gameObject().SetActive(false);
  Panel::Hide();
}

void GamePanel::HideInstant() {
  HideCrossPromo();
  gameObject().SetActive(false);
  Panel::HideInstant();
}

void GamePanel::StartGameButton() {
  // Stored on the first press, so from the next Show on the shop and the promo may appear.
  world().prefs().SetInt(kPrefsNoFirst, kStoredSet);
  StartGameButtonDelay();
  if (Scaler* s = restartButtonScaler.get()) ShowAnimScale(&s->gameObject());
}

// Runs at once in spite of its name; the delayed part is the removal of the shop at the end.
void GamePanel::StartGameButtonDelay() {
  SetShown(levelTxt.get(), false);
  SetShown(challengeTxt.get(), false);

  AnimExten::MoveOut(TransformOf(upgradeButtons.get()), kSlideOut);
  SetShown(holdToDrive.get(), false);
  AnimExten::MoveOut(TransformOf(holdToDriveText.get()), kSlideOut);

  if (GameManager* gm = GameManager::Ins()) {
    gm->BeginGameplay();
  } else {
    engine::Log::Error("GamePanel: no GameManager in the scene; the run cannot start");
  }

  SetShown(settingButton.get(), false);
  if (ProgressBar* bar = progressBar.get()) {
    bar->gameObject().SetActive(true);
    engine::Tween::Kill(&bar->transform());
    bar->transform().SetLocalScale(engine::math::Vector3::zero());
    engine::TweenScale(&bar->transform(), 1, kHudScaleIn).SetEase(engine::Ease::OutQuart);
  }
  if (engine::GameObject* strips = levelProgress.get()) {
    // The strips are destroyed after shrinking and the shop goes the same way later, so this panel
    // does not return to its first phase after a start. ReOpen restores just the driving widgets.
    engine::Ref<engine::GameObject> ref(strips);
    engine::Tween::Kill(&strips->transform());
    engine::TweenScale(&strips->transform(), 0, kHudScaleIn)
        .SetEase(engine::Ease::OutQuart)
        .OnComplete([ref] {
          if (ref) engine::Destroy(ref.get());
        });
  }

  AnimExten::MoveOut(TransformOf(changeCarButton.get()), kSlideOut);
  AnimExten::MoveOut(TransformOf(challengeMode.get()), kSlideOut);

  // Has to follow the code above, which has just switched the progress bar on. StartGameButton
  // still brings in the restart button afterwards.
  if (!AdditionalSettings::GamePlayUIEnable()) {
    SetShown(progressBar.get(), false);
    SetShown(settingButton.get(), false);
    SetShown(upgradeButtons.get(), false);
    SetShown(coinsLabel.get(), false);
  }

  if (engine::GameObject* box = TimeBox(timeToBeatText.get())) {
    engine::Tween::Kill(&box->transform());
    engine::TweenScale(&box->transform(), 1, kHudScaleIn);
  }

  // Stored first, since GamePlayBannerState acts on the stored value and not on an argument.
  PM::shared.GamaplayBanner = PM::GetRemoteParameterBool(kRemoteGameplayBanner, true);
  GamePlayBannerState();

  for (const auto& g : toDisable) SetShown(g.get(), false);

  // This panel schedules nothing else, so cancelling clears only a pending shop removal.
  CancelInvoke();
  // The callback holds the Ref itself and tests it, as the shop may be gone by then.
  engine::Ref<engine::GameObject> shop = upgradeButtonsParent;
  Invoke(
      [shop] {
        if (shop) shop->SetActive(false);
      },
      kShopOff);
  HideCrossPromo();
  // The shop is inactive from 0.5 s on and is destroyed at 3 s, together with a last hiding of the
  // slid-out text.
  Invoke([this] { DestroyUpgradeButtons(); }, kShopDestroy);
}

void GamePanel::ShowSettingsPanel() {
  // Must come first, or it would close the settings panel just opened.
  PanelManager::HidePanels();
  // At once, not through the delayed show: the settings open in the same frame as the press.
  if (PanelManager* pm = PanelManager::Ins())
    if (Panel* p = pm->GetPanel(kPanelSettings)) p->Show();
}

void GamePanel::RestartButton() {
  if (RunOver()) return;  // the run already ended: its game over panel is on the way
  shared.restartButtonUsed = true;
  // With enough coins a manual restart is treated as a lost run, so the player gets to bank them
  // on the game over panel. At or below the limit the game restarts directly.
  if (Upgrades::shared.LevelCoins > kRestartCollectCoins) {
    PanelManager::HidePanels();
    // Set before the panel opens, because GameOverPanel reads it to choose the headline and the
    // kind of video.
    GameManager::SetFlag(GameManager::shared.GameLose, true);
    PanelManager::Show(kPanelGameOver, 1);
    return;
  }
  // Started on the GameManager, so the restart is not run by the panel it may replace.
  if (GameManager* gm = GameManager::Ins()) gm->StartCoroutine(gm->RestartGameCoro(0));
}

void GamePanel::ReOpen() {
  // Lets Update notice the next end of the run. The win and lose flags must be down by the next
  // Update, or RunEnded would hide the restart button again at once.
  runEnded_ = false;
  gameObject().SetActive(true);
  if (Scaler* s = restartButtonScaler.get()) ShowAnimScale(&s->gameObject());
  if (ProgressBar* b = progressBar.get()) ShowAnimScale(&b->gameObject());
  ShowAnimScale(coinsLabel.get());
  ShowAnimScale(canister.get());
}

void GamePanel::GamePlayBannerState() {
  if (PM::shared.GamaplayBanner) {
    if (PM* pm = PM::Ins()) pm->TryShowBanner();
  } else {
    Kordex::HideBanner();
  }
}

void GamePanel::DestroyUpgradeButtons() {
  if (upgradeButtonsParent) engine::Destroy(upgradeButtonsParent.get());
  // Outside the guided steps and the first level Update leaves this text alone, so it is cleared
  // here.
  SetShown(holdToDriveText.get(), false);
}

GamePanel::Hint GamePanel::HoldToDriveHint(const HintState& s) {
  // Works from its inputs alone. A result that does not apply means the text is left as it is,
  // while one that applies without show means it is hidden.
  Hint h;
  if (!s.runStarted) return h;
  const auto step = static_cast<TutorialSteps>(s.tutorialStep);
  const bool guided = step == TutorialSteps::FirstDrive || step == TutorialSteps::BuyFuel ||
                      step == TutorialSteps::SecondDrive;
  // With an empty tank there is no hint, since holding would not drive on.
  const bool idle = !s.held && s.fuel > 0;
  if (s.tutorial && guided) {
    h.applies = true;
    h.show = idle && !s.tutorialPanelOpen;
  }
  // The very first level teaches the same; it decides last.
  if (s.levelLocal == 0) {
    h.applies = true;
    h.show = idle;
  }
  return h;
}

void GamePanel::RunEnded() {
  // Set first so that Update does not come here again for the same run. The hint stops applying
  // once the run is over, so the text has to be hidden here.
  runEnded_ = true;
  if (Scaler* r = restartButtonScaler.get()) AnimateShown(&r->gameObject(), false);
  SetShown(holdToDriveText.get(), false);
}

void GamePanel::Update() {
  if (RunOver() && !runEnded_) RunEnded();
  HintState s;
  // False as soon as the run is won or lost, which makes the hint not apply even though GameStared
  // may still be set.
  s.runStarted = GameManager::shared.GameStared && !RunOver();
  s.tutorial = Tutorial::IsTutorial();
  s.tutorialStep = static_cast<int>(Tutorial::CurrStep());
  s.levelLocal = Upgrades::shared.LevelLocal;
  s.held = engine::Input::anyKey();
  s.fuel = Upgrades::CurrentFuel();
  s.tutorialPanelOpen = TutorialPanel::shared.isTutorialShowed;
  const Hint h = HoldToDriveHint(s);
  if (h.applies && holdToDriveText) {
    engine::Transform& t = holdToDriveText->transform();
    auto p = t.localPosition();
    // StartGameButtonDelay slides this text out, so its x is put back to 0 for the hint; y and z
    // stay as they are.
    p.x = 0;
    t.SetLocalPosition(p);
    holdToDriveText->SetActive(h.show);
  }
  if (GameManager::shared.openWorldChallengeLocal && yourTimeText) {
    // Longer than a short string's room: built in a kept buffer, so the timer does not allocate.
    yourTime_.assign("your time: ");
    // The same clock that GameOverPanel compares with the best time, so the timer and the result
    // agree.
    yourTime_ += TimeFormat::Format(GameManager::shared.timeFromStart);
    yourTimeText->SetText(yourTime_);
  }
}

}  // namespace game
