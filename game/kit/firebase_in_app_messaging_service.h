#pragma once
// In-app messaging. Nothing reaches this platform; the calls are logged.
#include "game/kit/i_firebase_in_app_messaging_service.h"

namespace game {

class FirebaseInAppMessagingService : public IFirebaseInAppMessagingService {
 public:
  void Initialize() override;
  void SetAutomaticDataCollectionEnabled(bool enabled) override;
  bool initialized = false;
  bool automaticDataCollection = false;
};

}  // namespace game
