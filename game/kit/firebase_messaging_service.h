#pragma once
// Cloud messaging. Nothing reaches this platform; the calls are logged.
#include "game/kit/i_firebase_messaging_service.h"

namespace game {

class FirebaseMessagingService : public IFirebaseMessagingService {
 public:
  void Initialize() override;
  bool initialized = false;
};

}  // namespace game
