/*
 * Declares a messaging service whose single start call each concrete implementation must supply.
 */
#pragma once
#include "game/kit/kit_service_registry.h"

namespace game {

class IFirebaseMessagingService : public KitService {
 public:
  virtual void Initialize() = 0;
};

}  // namespace game
