/*
 * Declares the calls an in-app messaging service must supply: a start and a switch for automatic
 * data collection.
 */
#pragma once
#include "game/kit/kit_service_registry.h"

namespace game {

class IFirebaseInAppMessagingService : public KitService {
 public:
  virtual void Initialize() = 0;
  virtual void SetAutomaticDataCollectionEnabled(bool enabled) = 0;
};

}  // namespace game
