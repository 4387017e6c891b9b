// The kit's property-list reader: any text gives values or an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/kit/kit_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  if (auto values =
          game::KitConfiguration::Parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
    game::KitConfiguration::IsTrue(*values, "enabled");
    game::KitConfiguration::Get(*values, "key");
  }
  return 0;
}
