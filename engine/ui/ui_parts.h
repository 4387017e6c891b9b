#pragma once
// The UI parts of every object (canvases, canvas groups, masks, images and texts), kept by the
// parts' own Awake and OnDestroy, so the walk over the canvases that draws the overlay each frame
// finds an object's parts with one look-up instead of testing every component's type.
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Component;
class GameObject;
class Image;
class RectMask2D;
class Text;

class UiParts : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::EnabledLists;
  explicit UiParts(World& /*world*/) {}

  // One object's parts, each kind in the order they were added (enabled or not).
  struct Parts {
    std::vector<Canvas*> canvases;
    std::vector<CanvasGroup*> groups;
    std::vector<RectMask2D*> masks;
    // What draws, in component order: an image or a text each.
    struct Graphic {
      const Image* image = nullptr;
      const Text* text = nullptr;
    };
    std::vector<Graphic> graphics;
  };

  // For the parts' Awake and OnDestroy.
  static void Add(Canvas* c);
  static void Add(CanvasGroup* c);
  static void Add(RectMask2D* c);
  static void Add(Image* c);
  static void Add(Text* c);
  static void Remove(Component* c);

  // Null when the object has no UI part.
  const Parts* Find(const GameObject& go) const {
    auto it = parts_.find(&go);
    return it == parts_.end() ? nullptr : &it->second;
  }

 private:
  static Parts& Of(Component* c);
  std::unordered_map<const GameObject*, Parts> parts_;
};

}  // namespace engine
