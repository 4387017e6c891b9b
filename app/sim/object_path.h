#pragma once
// Object paths of scripts: "UI/game over panel/getCoinsButton" from a scene root, or
// "Class.field": the object referenced by that field of the first live component of that class.
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

engine::GameObject* ResolveObjectPath(engine::World& world, const std::string& path);

}  // namespace app
