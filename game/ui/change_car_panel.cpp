#include "game/ui/change_car_panel.h"

#include "engine/content/resources.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/progression/trucks_manager.h"
#include "game/ui/panel_manager.h"
#include "game/ui/tile_grid.h"
#include "game/ui/truck_ui.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<ChangeCarPanel>("ChangeCarPanel")
                      .Field("key", &Panel::key)
                      .Field("popup", &Panel::popup)
                      .Field("scroll", &ChangeCarPanel::scroll)
                      .Field("truckPref", &ChangeCarPanel::truckPref)
                      .Field("trucksParent", &ChangeCarPanel::trucksParent);

const bool kActions = engine::UIActions::Method("ChangeCarPanel.CloseButton", &ChangeCarPanel::CloseButton);

const bool kReset = engine::StaticState::Register(ChangeCarPanel::shared);

constexpr float kCardWidth = 356;  // canvas units per card, spacing included
constexpr float kCardHeight = 660;

}  // namespace

void ChangeCarPanel::Awake() { BuildCards(); }

void ChangeCarPanel::BuildCards() {
  if (cardsBuilt_) return;
  const TrucksManager* tm = TrucksManager::Ins();
  if (!tm || !truckPref.valid() || !trucksParent) return;
  cardsBuilt_ = true;
  std::vector<engine::GameObject*> cards;
  for (const TruckParam& p : tm->trucksParam1) {
    // Scripts and tests name a card by its truck's id.
    TruckUI* card = NewTile<TruckUI>(truckPref, *trucksParent, "Truck " + std::to_string(p.id));
    if (!card) return;
    card->id = p.id;
    // The challenge truck's card measures its engine against the challenge's stronger field.
    card->openWorld = p.challange;
    card->Refresh();
    cards.push_back(&card->gameObject());
  }
  TileGrid grid;
  grid.columns = static_cast<int>(cards.size());
  grid.cell = {kCardWidth, kCardHeight};
  grid.LayOut(*trucksParent, cards);
}

void ChangeCarPanel::SaveScroll() {
  if (scroll) shared.scrollVal = scroll->horizontalNormalizedPosition();
}

void ChangeCarPanel::Show() {
  BuildCards();
  if (scroll) scroll->SetHorizontalNormalizedPosition(shared.scrollVal);
  Panel::Show();
}

void ChangeCarPanel::Hide() {
  // Every panel is hidden at scene start; only a list that was on screen has a position to keep.
  if (isShowed) SaveScroll();
  Panel::Hide();
}

void ChangeCarPanel::HideInstant() {
  if (isShowed) SaveScroll();
  Panel::HideInstant();
}

void ChangeCarPanel::CloseButton() {
  PanelManager* pm = PanelManager::Ins();
  // The back step shows nothing when this list is the only screen on the stack; the start screen
  // is the way out then.
  if (pm && pm->stack.size() <= 1) {
    PanelManager::HidePanels();
    PanelManager::Show(kPanelGame, 0);
  } else {
    PanelManager::PreviusState();
  }
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
}

}  // namespace game
