// The sim script parser: any text gives steps or an error message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sim/sim_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<app::SimStep> steps;
  app::ParseSimScriptText(std::string(reinterpret_cast<const char*>(data), size), steps);
  for (const app::SimStep& s : steps)
    if (s.action == "clock") app::ParseClockOffset(s.value.get<std::string>());
  return 0;
}
