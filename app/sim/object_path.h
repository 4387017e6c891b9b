#pragma once
// Object paths of scripts:
//   "UI/game over panel/getCoinsButton"  a path from a scene root (names of objects the game creates
//                                        at run time count like any other name);
//   "Class.field"                        the object referenced by that field of the first live
//                                        component of that class;
//   "Class:NAME"                         the first active object called NAME that carries a
//                                        component of that class ("LevelUI:Level 3", "TruckUI:Truck 1").
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

engine::GameObject* ResolveObjectPath(engine::World& world, const std::string& path);

// Scrolls every scroll view above `go` until its centre is inside the view, as a player drags a
// list before pressing a tile further along.
void BringIntoView(engine::World& world, engine::GameObject& go);

}  // namespace app
