#pragma once
// Records what the game asked to open and what was refused.
#include <string>
#include <vector>

#include "engine/platform/url_opener.h"

namespace engine {

class FakeUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
  std::vector<std::string> opened;
  std::vector<std::string> refused;
};

}  // namespace engine
