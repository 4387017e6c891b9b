/*
 * An override wins; otherwise the first non-empty locale variable decides, whatever region it
 * yields.
 */
#include "engine/platform/desktop_device_info.h"

#include <cstdlib>

namespace engine {

std::string DesktopDeviceInfo::regionCode() const {
  if (!override_.empty()) return override_;
  for (const char* var : {"LC_ALL", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return RegionFromLocale(v);
  }
  return "";
}

}  // namespace engine
