/*
 * Reads screen facts from the world on each call, parses a region out of a locale string and makes
 * random identifiers. An identifier is looked up in the preferences first and generated only when
 * the entry is empty, so later calls return the stored text.
 */
#include "engine/platform/device_info.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "engine/core/world.h"

namespace engine {

int DeviceInfo::screenWidth() const { return world_.screen().width; }
int DeviceInfo::screenHeight() const { return world_.screen().height; }
float DeviceInfo::dpi() const { return world_.screen().dpi; }

std::string DeviceInfo::RegionFromLocale(const std::string& locale) {
  // language[_territory][.codeset][@modifier]
  const auto end = locale.find_first_of(".@");
  // Without a '.' or '@', end is npos and substr keeps the whole string.
  const std::string base = locale.substr(0, end);
  const auto sep = base.find_first_of("_-");
  if (sep == std::string::npos) return "";
  std::string region = base.substr(sep + 1);
  // The casts matter: isalpha, isdigit and toupper are undefined for negative char values.
  const bool alpha = region.size() == 2 && std::isalpha(static_cast<unsigned char>(region[0])) &&
                     std::isalpha(static_cast<unsigned char>(region[1]));
  const bool digits = region.size() == 3 && std::isdigit(static_cast<unsigned char>(region[0])) &&
                      std::isdigit(static_cast<unsigned char>(region[1])) &&
                      std::isdigit(static_cast<unsigned char>(region[2]));
  if (!alpha && !digits) return "";
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return region;
}

std::string DeviceInfo::NewUuid() {
  std::random_device rd;
  unsigned char b[16];
  // Each draw supplies four bytes, low byte first, so four draws fill all 16.
  for (int i = 0; i < 16; i += 4) {
    const unsigned v = rd();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  // The high half of the byte is replaced and the low half stays random: 0xB7 becomes 0x47.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // 32 hex digits, 4 hyphens and the terminating zero.
  char s[37];
  std::snprintf(s, sizeof s, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return s;
}

std::string DeviceInfo::AppVersion() {
#ifdef TORBAKK_VERSION
  return TORBAKK_VERSION;
#else
  return "0.1.0";
#endif
}

std::string DeviceInfo::StoredIdentifier(const char* key) {
  Prefs& prefs = world_.prefs();
  std::string id = prefs.GetString(key, "");
  if (id.empty()) {
    id = NewUuid();
    prefs.SetString(key, id);
  }
  return id;
}

}  // namespace engine
