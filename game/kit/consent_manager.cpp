/*
 * Decides whether the player has agreed to each use of data, and keeps the notice open until it is
 * answered. ConsentStart either accepts stored choices or opens the notice. The answer arrives
 * through Answer, or through Update in a tool run, and both end in Settle, which closes the
 * notice, keeps the answer and announces it. Until the first answer is in, HasConsent says no to
 * everything.
 */
#include "game/kit/consent_manager.h"

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/kit/consent_languages.h"
#include "game/kit/device_region_mechanism.h"
#include "game/kit/firebase_binding.h"
#include "game/kit/kit_platform.h"

namespace game {
namespace {
// Store keys of the player's choices.
constexpr const char* kSettledKey = "Kordex_CONSENT_SETTLED";
// The enum's number is part of the key: advertisements is kept under "Kordex_CONSENT_3".
std::string ChoiceKey(ConsentType t) { return "Kordex_CONSENT_" + std::to_string(static_cast<int>(t)); }
constexpr ConsentType kAllTypes[] = {ConsentType::analytics, ConsentType::iaps, ConsentType::multiplayer,
                                     ConsentType::advertisements, ConsentType::multi};

std::optional<bool> gHeadlessAnswer;
const bool kReset = engine::StaticState::Register(ConsentManager::ConsentsReadyEvent, gHeadlessAnswer);
}  // namespace

ConsentManager* ConsentManager::Instance() { return engine::InstanceOf(instance_); }

void ConsentManager::SetHeadlessAnswer(std::optional<bool> accept) { gHeadlessAnswer = accept; }

void ConsentManager::Awake() { instance_ = this; }

void ConsentManager::Initialize(engine::GameObject* parent) {
  if (parent) transform().SetParent(&parent->transform(), false);
}

void ConsentManager::ConsentStart(const std::string& privacyURL, const std::string& tosURL) {
  privacyURL_ = privacyURL;
  tosURL_ = tosURL;
  // A tool run answers for itself, whatever a player answered before.
  if (!gHeadlessAnswer && world().prefs().GetInt(kSettledKey, 0) != 0) {
    ready_ = true;
    return;
  }
  ShowConsent(false);
}

bool ConsentManager::HasConsent(ConsentType type) const {
  if (!ready_) return false;
  // A tool run's single answer covers every type and hides whatever the store holds.
  if (runAnswer_) return *runAnswer_;
  return world().prefs().GetInt(ChoiceKey(type), 0) != 0;
}

void ConsentManager::ShowConsent(bool changeConsents) {
  std::string region = KitPlatform::DeviceRegion();
  if (auto* m = DeviceRegionMechanism::Instance()) region = m->GetDeviceLocalization();
  ConsentLanguages table;  // built afresh for every showing
  const LangData& row = table.ForRegion(region);
  // The order is that of ConsentDialog's fields, where decline comes before privacy, unlike in
  // LangData. The texts are copied, so the dialog outlives the local table that row points into. A
  // region without a row keeps its own code here and shows the first row's texts.
  dialog_ = {true,        changeConsents, region,  row.title,   row.message, row.accept,
             row.decline, row.privacy,    row.tos, privacyURL_, tosURL_};
  world().input().SetModal(true);  // nothing behind the notice reacts until it is answered
  engine::Trace::Emit(
      "kit",
      {{"consent_dialog", "shown"}, {"region", region}, {"lang", row.lang}, {"change", changeConsents}});
}

void ConsentManager::Answer(bool accept) { Settle(accept, true); }

void ConsentManager::Settle(bool accept, bool store) {
  // A second answer, such as a repeated click, finds the notice closed and changes nothing.
  if (!dialog_.open) return;
  dialog_.open = false;
  world().input().SetModal(false);
  if (store) {
    engine::Prefs& p = world().prefs();
    for (ConsentType t : kAllTypes) p.SetInt(ChoiceKey(t), accept ? 1 : 0);
    p.SetInt(kSettledKey, 1);
    // A stored answer replaces a tool run's, otherwise HasConsent would go on returning the old
    // one.
    runAnswer_.reset();
  } else {
    runAnswer_ = accept;  // this run only: a tool never speaks for the player
  }
  engine::Trace::Emit("kit", {{"consent_dialog", accept ? "accepted" : "declined"}, {"stored", store}});
  if (ready_) {
    // Changed from the settings: the analytics sink follows at once.
    FirebaseBinding::SetConsent(HasConsent(ConsentType::analytics));
    return;
  }
  // Set before the event, so that listeners asking HasConsent already get the real answer. The
  // event is raised only for an answer that ends the waiting; ConsentStart with settled choices
  // sets ready_ without it.
  ready_ = true;
  ConsentsReadyEvent.Invoke();
}

void ConsentManager::OpenLink(bool privacy) {
  KitPlatform::OpenUrl(privacy ? dialog_.privacyURL : dialog_.tosURL);
}

void ConsentManager::Update() {
  if (dialog_.open && gHeadlessAnswer) Settle(*gHeadlessAnswer, false);
}

}  // namespace game
