/*
 * Starts xdg-open for links that pass IsAllowed; true means the launch succeeded, not that a page
 * opened, and both kinds of failure are logged.
 */
#include "engine/platform/desktop_url_opener.h"

#include "engine/log/log.h"
#include "engine/platform/process_launcher.h"

namespace engine {

bool DesktopUrlOpener::Open(const std::string& url) {
  if (!IsAllowed(url)) {
    Log::Warn("open url: refused '{}' (only http, https and market links)", url);
    return false;
  }
  std::string why;
  if (!ProcessLauncher::Launch({"xdg-open", url}, &why)) {
    Log::Warn("open url: cannot start xdg-open: {}", why);
    return false;
  }
  return true;
}

}  // namespace engine
