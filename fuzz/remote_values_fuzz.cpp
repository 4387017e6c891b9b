// Remote configuration values: any text gives key-value texts or an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/kit/firebase_remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game::FirebaseRemoteConfig::ParseValues(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  return 0;
}
