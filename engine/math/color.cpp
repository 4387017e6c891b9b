/*
 * Parses "#" hex text into float channels, writing white to the output first so that a failed
 * parse still leaves a defined colour.
 */
#include "engine/math/color.h"

#include <cstring>

namespace engine::math {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool Color::FromHex(const char* hex, Color& out) {
  out = white();
  if (hex == nullptr || hex[0] != '#') return false;
  size_t len = std::strlen(hex + 1);
  if (len != 6 && len != 8) return false;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < len / 2; ++i) {
    int hi = HexDigit(hex[1 + 2 * i]);
    int lo = HexDigit(hex[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    // "80" gives 128 / 255, about 0.502; with six digits channels[3] stays 1, so the colour is
    // opaque.
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

}  // namespace engine::math
