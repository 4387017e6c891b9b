/*
 * Decides by shape alone whether a URL may be opened, with no lookup or decoding.
 */
#include "engine/platform/url_opener.h"

#include <algorithm>
#include <cctype>

namespace engine {

bool UrlOpener::IsAllowed(const std::string& url) {
  if (url.empty() || url.size() > 4096 || url.front() == '-') return false;
  // No spaces, controls or bytes outside ASCII: nothing a helper could split or misread.
  if (!std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; })) return false;
  const auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const std::string rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.rfind("//", 0) != 0) return false;
    // For "//host/a" the slash is found at 6, giving 4 characters from index 2. With no delimiter
    // the count is huge and substr stops at the end; "///a" gives an empty host and is refused.
    const std::string host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    return !host.empty();
  }
  if (scheme == "market") return rest.size() > 2 && rest.rfind("//", 0) == 0;
  return false;
}

}  // namespace engine
