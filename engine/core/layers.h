#pragma once
// The 32 named object layers. Physics filters by them; rays take a mask of them.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

struct LayerMask {
  static constexpr int kCount = 32;
  // -1 for an unknown name.
  static int NameToLayer(const std::string& name);
  // Empty for an unnamed layer.
  static const std::string& LayerToName(int layer);
  static std::uint32_t GetMask(std::initializer_list<const char*> names);
  static constexpr std::uint32_t Everything = 0xFFFFFFFFu;
};

namespace layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int Water = 4;
constexpr int UI = 5;
constexpr int Road = 8;
constexpr int Vehicle = 9;
constexpr int EndGame = 10;
constexpr int Traffic = 11;
constexpr int Props = 12;
constexpr int Trailer = 13;
constexpr int Wheels = 14;
constexpr int Terrain = 15;
constexpr int Pickup = 16;
constexpr int Ragdoll = 17;
constexpr int Decor = 18;
}  // namespace layers

}  // namespace engine
