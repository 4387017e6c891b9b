#pragma once
// Opens web and store pages. Only http:, https: and the store-page scheme market: pass; so do
// only printable ASCII arguments that cannot be read as an option.
#include <string>

namespace engine {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when refused or when it could not be handed to the desktop.
  virtual bool Open(const std::string& url) = 0;
  static bool IsAllowed(const std::string& url);
};

}  // namespace engine
