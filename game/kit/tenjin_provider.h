#pragma once
// Attribution. Nothing is sent from this platform; the calls are logged.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class TenjinProvider : public engine::Component {
 public:
  TORBAKK_COMPONENT(TenjinProvider)
  bool hasGdprConsent = false;
  void Initialize(const std::string& apiKey);
  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace game
