#pragma once
// The social SDK. Nothing is sent from this platform; the start-up is logged.
#include <string>

namespace game {

class FacebookProvider {
 public:
  static void Initialize(const std::string& appId);
  static bool initialized();
};

}  // namespace game
