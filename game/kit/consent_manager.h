#pragma once
// The player's consent: asked once on the first launch with the notice of the device region,
// asked again from the settings, kept in the store.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/kit/consent_type.h"

namespace game {

// What the window draws while the notice is open; the buttons call Answer, the links OpenLink.
struct ConsentDialog {
  bool open = false;
  bool changeConsents = false;  // opened from the settings to change earlier choices
  std::string region;
  std::string title, message, accept, decline, privacy, tos;
  std::string privacyURL, tosURL;
};

class ConsentManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(ConsentManager)

  static ConsentManager* Instance();
  static inline engine::Event<> ConsentsReadyEvent;

  // Tool runs (the headless runner, screenshots, benchmarks) answer the notice with this as soon
  // as it opens, whatever was stored before; the answer holds for the run and is never stored.
  static void SetHeadlessAnswer(std::optional<bool> accept);

  void Initialize(engine::GameObject* parent);
  // Settled choices from an earlier run make the player ready at once; otherwise the notice opens.
  void ConsentStart(const std::string& privacyURL, const std::string& tosURL);
  bool ConsentsReady() const { return ready_; }
  bool HasConsent(ConsentType type) const;
  // The choices are a tool run's, not a player's.
  bool answeredForRun() const { return runAnswer_.has_value(); }
  void ShowConsent(bool changeConsents);

  const ConsentDialog& dialog() const { return dialog_; }
  // The player's answer, stored.
  void Answer(bool accept);
  void OpenLink(bool privacy);

  void Awake() override;
  void Update() override;

 private:
  void Settle(bool accept, bool store);

  static inline engine::Ref<ConsentManager> instance_;
  std::optional<bool> runAnswer_;  // a tool run's answer, for this run only
  ConsentDialog dialog_;
  std::string privacyURL_, tosURL_;
  bool ready_ = false;
};

}  // namespace game
