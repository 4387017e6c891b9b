#pragma once
// The publisher's cross-promotion plugin: downloads its queue of house ads and shows the house
// banner at the bottom edge, which the window draws.
#include <string>

namespace game {

class PlovoPlugin {
 public:
  static PlovoPlugin& getInstance();

  void downloadQueue(const std::string& appId, const std::string& advertisingId, const std::string& deviceId);
  void showBanner();
  void hideBanner();

  bool queueDownloaded() const { return queueDownloaded_; }
  const std::string& appId() const { return appId_; }
  const std::string& advertisingId() const { return advertisingId_; }
  const std::string& deviceId() const { return deviceId_; }
  bool bannerVisible() const { return bannerVisible_; }
  int bannerShowCount() const { return bannerShowCount_; }

  void Reset() { *this = PlovoPlugin(); }

 private:
  std::string appId_, advertisingId_, deviceId_;
  bool queueDownloaded_ = false;
  bool bannerVisible_ = false;
  int bannerShowCount_ = 0;
};

}  // namespace game
