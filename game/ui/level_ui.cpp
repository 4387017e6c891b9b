/*
 * Fills one tile of a challenge list and handles its presses. Set has to run before a press means
 * anything: it stores the level's ids, subscribes to the video-watched event and works out whether
 * the tile is open. A press goes through PressPop to ButtonAnim, which either opens the level or
 * puts this tile's id in the shared state and asks for a video. When that video is reported, the
 * tile with the matching id saves the unlock and clears the shared id.
 */
#include "game/ui/level_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/kit/kordex.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/run/levels_manager.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/press_pop.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<LevelUI>("LevelUI")
                      .Field("blue", &LevelUI::blue)
                      .Field("orange", &LevelUI::orange)
                      .Field("blueBackground", &LevelUI::blueBackground)
                      .Field("orangeBackground", &LevelUI::orangeBackground)
                      .Field("numberText", &LevelUI::numberText)
                      .Field("time", &LevelUI::time)
                      .Field("informationText", &LevelUI::informationText)
                      .Field("trophy", &LevelUI::trophy)
                      .Field("padlock", &LevelUI::padlock)
                      .Field("diffucult", &LevelUI::diffucult);

const bool kActions = engine::UIActions::Method("LevelUI.Button", &LevelUI::Button);

const bool kReset = engine::StaticState::Register(LevelUI::shared);

void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
void SetShown(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

std::string OpenKey(int id) { return LevelUI::kPrefsOpenWorldLevel + std::to_string(id); }

}  // namespace

// A level with no stored value reads as 0, so it counts as not opened.
bool LevelUI::OpenedByVideo(int id) { return engine::World::Current().prefs().GetInt(OpenKey(id), 0) != 0; }

int LevelUI::MarkIndex(int lvl, int levelsAmount, int marks) {
  if (marks <= 0) return -1;
  if (levelsAmount <= 0) return 0;
  const int i = static_cast<int>(
      std::floor(static_cast<float>(lvl) / static_cast<float>(levelsAmount) * static_cast<float>(marks)));
  return std::clamp(i, 0, marks - 1);
}

void LevelUI::Set(bool best, int number, float timeSec, const std::string& text, bool allowClick_, int lvl_,
                  int id_) {
  // Set may run again on the same tile, and the token check keeps it to one subscription. The
  // callback holds this, so OnDestroy has to remove it.
  if (!videoToken_) videoToken_ = PM::VideoWatched.Add([this](VIDEO v) { OnVideoWatched(v); });
  numberID = number;
  if (time) time->SetColor(best ? orange : blue);
  SetShown(orangeBackground.get(), best);
  SetShown(trophy.get(), best);
  SetShown(blueBackground.get(), !best);
  if (numberText) numberText->SetText(std::to_string(number));
  if (time) time->SetText(ChallengeModeManager::TimeToBeatText(timeSec));
  if (informationText) informationText->SetText(text);
  allowClick = allowClick_;
  lvl = lvl_;
  id = id_;
  isUnlocked = allowClick || OpenedByVideo(id);
  SetShown(padlock.get(), !isUnlocked);
  // All marks go off first, because an earlier Set may have left a different one showing.
  for (auto& m : diffucult) SetShown(m.get(), false);
  const int mark = MarkIndex(lvl, LevelsManager::shared.LevelsAmount, static_cast<int>(diffucult.size()));
  if (mark >= 0) SetShown(diffucult[static_cast<std::size_t>(mark)].get(), true);
}

void LevelUI::OnDestroy() {
  if (videoToken_) PM::VideoWatched.Remove(videoToken_);
  videoToken_ = 0;
}

void LevelUI::Button() { PressPop::Then(this, &LevelUI::ButtonAnim); }

void LevelUI::ButtonAnim() {
  if (isUnlocked) {
    Vibration::PlaySlightLongVibe();
    if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
    if (auto* panel = gameObject().GetComponentInParent<ChooseWorldPanel>()) panel->OpenLevelButton(lvl);
    ChooseWorldPanel::shared.challangeID = numberID;
    return;
  }
  // The video event carries only its kind, so the id waits here for OnVideoWatched to tell which
  // tile asked.
  shared.OpenWorldLvIDlToUnlock = id;
  if (PM* pm = PM::Ins()) pm->TryShowVideo(VIDEO::OPEN_WORLD_UNLOCK_LEVEL);
}

void LevelUI::OnVideoWatched(VIDEO video) {
  if (video != VIDEO::OPEN_WORLD_UNLOCK_LEVEL || id != shared.OpenWorldLvIDlToUnlock) return;
  // Stored before the next line, which reads the flag back through OpenedByVideo.
  engine::World::Current().prefs().SetInt(OpenKey(id), kFlagSet);
  isUnlocked = allowClick || OpenedByVideo(id);
  SetShown(padlock.get(), false);
  shared.OpenWorldLvIDlToUnlock = -1;
  Kordex::SendEvent(kEventUnlockedVideo, {{kParamId, std::int32_t{id}}});
}

}  // namespace game
