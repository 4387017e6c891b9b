/*
 * Sorts each URL into opened or refused by IsAllowed, traces it and launches nothing.
 */
#include "engine/platform/fake_url_opener.h"

#include "engine/core/trace.h"

namespace engine {

bool FakeUrlOpener::Open(const std::string& url) {
  const bool ok = IsAllowed(url);
  (ok ? opened : refused).push_back(url);
  Trace::Emit("url", {{"url", url}, {"refused", !ok}});
  return ok;
}

}  // namespace engine
