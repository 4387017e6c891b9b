#pragma once
// Hands allowed URLs to xdg-open as one argument (posix_spawnp, no shell).
#include "engine/platform/url_opener.h"

namespace engine {

class DesktopUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
};

}  // namespace engine
