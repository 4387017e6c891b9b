/*
 * Turns sampled pointer input into handler calls on UI objects. Held pointers are moved first,
 * then each event is raycast through the sorted root canvases and passed to Down or Up. One Press
 * record per pointer id carries the pressed, clicked and dragged objects from the down to the up,
 * and a move or up without an active press does nothing. The record holds its objects as Ref,
 * since they may be destroyed in between. The path functions work out a screen point and go
 * through the same Down and Up.
 */
#include "engine/ui/event_system.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask_2d.h"

namespace engine {

namespace {

// A disabled handler does not count, so HandlerInParents walks past it to a parent that can
// respond.
template <typename I>
bool HasHandler(const GameObject& go) {
  for (const auto& c : go.components())
    if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// The object itself or the nearest parent with a live handler of this kind.
template <typename I>
GameObject* HandlerInParents(GameObject* go) {
  for (GameObject* g = go; g; g = g->parentObject())
    if (HasHandler<I>(*g)) return g;
  return nullptr;
}

// Calls every live handler of this kind on the object. Handlers may change the object, so the
// list is re-read after each call and the walk stops if the object goes away.
template <typename I, typename F>
void Execute(GameObject& go, F&& call) {
  Ref<GameObject> alive(&go);
  // `alive` is tested before `go` is touched, because `go` is a plain reference that dangles once
  // the object is destroyed. An index survives a handler adding components, where an iterator
  // might not.
  for (std::size_t i = 0; alive && i < go.components().size(); ++i) {
    Component* c = go.components()[i].get();
    auto* h = dynamic_cast<I*>(c);
    if (h && c->isActiveAndEnabled()) call(*h);
  }
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {
  canvases_.reserve(8);
  sorted_.reserve(8);
  // A fifth distinct pointer id makes this list reallocate, so a Press pointer or reference must
  // not be used after handlers have run.
  presses_.reserve(4);
}

EventSystem& EventSystem::current() { return World::Current().Get<EventSystem>(); }

void EventSystem::Register(Canvas* canvas) {
  // Registering again keeps the first entry, and with it the canvas's place among equal sorting
  // orders.
  for (const auto& e : canvases_)
    if (e.canvas == canvas) return;
  canvases_.push_back({Ref<Canvas>(canvas), nextSeq_++});
}

void EventSystem::Unregister(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const CanvasEntry& e) { return !e.canvas || e.canvas == canvas; });
}

// The returned list is a shared buffer that the next call, including the one inside Raycast,
// rebuilds.
const std::vector<Canvas*>& EventSystem::SortedCanvases() {
  sorted_.clear();
  for (const auto& e : canvases_) {
    Canvas* c = e.canvas.get();
    // Nested canvases are left out because their objects are already visited through the root
    // canvas's hierarchy.
    if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    // Insertion keeps registration order among equal sorting orders (few canvases, no allocation).
    std::size_t at = sorted_.size();
    sorted_.push_back(c);
    // The strict comparison stops at equals: with orders 0 and 5 listed, a new 0 moves past the 5
    // only, giving 0, 0, 5.
    while (at > 0 && sorted_[at - 1]->sortingOrder > c->sortingOrder) {
      sorted_[at] = sorted_[at - 1];
      --at;
    }
    sorted_[at] = c;
  }
  return sorted_;
}

void EventSystem::OnFrameStart() {
  // Dead entries go first, since the loop below dereferences each one without a check.
  std::erase_if(canvases_, [](const CanvasEntry& e) { return !e.canvas; });
  const ScreenInfo& s = world_.screen();
  for (const auto& e : canvases_) e.canvas->ApplyScreen(s.width, s.height);
}

void EventSystem::OnInputSampled() {
  const auto& events = world_.input().pointerEvents();
  if (!events.empty()) OnFrameStart();  // the window may have been resized since the frame began
  // Moves come before this frame's events, so a press that wandered too far becomes a drag before
  // its release is handled and does not click.
  TrackHeldPointers();
  for (const PointerEvent& e : events) {
    // The ray is cast per event, so it sees changes made by the handlers of the events before it.
    GameObject* hit = Raycast(e.position);
    if (e.down) {
      Down(e.pointerId, e.position, hit);
    } else {
      Up(e.pointerId, e.position, hit);
    }
  }
}

// Moves of pressed pointers: the mouse position for buttons, the finger's touch otherwise.
void EventSystem::TrackHeldPointers() {
  const InputState& in = world_.input();
  // Indexed because handlers run by PointerMove may press another pointer and grow the list.
  for (std::size_t i = 0; i < presses_.size(); ++i) {
    if (!presses_[i].active) continue;
    const int id = presses_[i].pointerId;
    // Ids 0 to 2 follow the mouse and 103 follows finger 3. Others, such as kHeadlessPointer, move
    // only when PointerMove is called for them.
    if (id >= 0 && id < 3) {
      PointerMove(id, in.mousePosition());
    } else if (id >= 100) {
      for (const Touch& t : in.touches())
        if (t.fingerId == id - 100) PointerMove(id, t.position);
    }
  }
}

void EventSystem::PointerMove(int pointerId, Vector2 p) {
  Press* s = FindPress(pointerId);
  if (!s || !s->active) return;
  if (!s->dragging) {
    // Exactly the threshold already drags: from (100, 100) to (106, 108) is 10 px, which is not
    // less than 10.
    if ((p - s->pressPosition).magnitude() < kDragThreshold) return;
    // The search starts from what was pressed, not from what is under the pointer now. With no
    // drag handler there, the press stays as it was and can still click.
    GameObject* target = HandlerInParents<IDragHandler>(s->hit.get());
    if (!target) return;
    s->dragging = true;
    s->drag = target;
    // The first OnDrag thus covers the whole way from the press: down at y 100 and now at y 115
    // gives a delta of 15.
    s->lastPosition = s->pressPosition;
    const Ref<GameObject> press = s->press;
    s->press = nullptr;  // the press became a drag: no click, the pressed object lets go now
    s->click = nullptr;
    PointerEventData data;
    data.position = p;
    data.pressPosition = s->pressPosition;
    data.pointerId = pointerId;
    data.pointerPress = press.get();
    if (GameObject* g = press.get(); g && g != target)
      Execute<IPointerUpHandler>(*g, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    Execute<IBeginDragHandler>(*target, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    s = FindPress(pointerId);  // handlers may have pressed other pointers
    // A handler may also have released this pointer, which ends the drag before its first OnDrag.
    if (!s || !s->active) return;
  }
  if (p == s->lastPosition) return;
  PointerEventData data;
  data.position = p;
  data.pressPosition = s->pressPosition;
  data.delta = p - s->lastPosition;
  data.pointerId = pointerId;
  // Stored before the call, because `s` may be stale once OnDrag has run.
  s->lastPosition = p;
  if (GameObject* g = s->drag.get()) Execute<IDragHandler>(*g, [&](IDragHandler& h) { h.OnDrag(data); });
}

GameObject* EventSystem::Raycast(Vector2 p) {
  const float sw = static_cast<float>(world_.screen().width), sh = static_cast<float>(world_.screen().height);
  // Written as a negated condition so that NaN coordinates are rejected too. The window's edges
  // count as inside.
  if (!(p.x >= 0 && p.y >= 0 && p.x <= sw && p.y <= sh)) return nullptr;  // off the window
  const auto& order = SortedCanvases();
  for (std::size_t i = order.size(); i-- > 0;) {
    if (GameObject* hit = Visit(order[i]->gameObject(), UIMath::CanvasFrame(*order[i], sw, sh), p))
      return hit;
  }
  return nullptr;
}

// Reverse draw order: later siblings first, children before their parent.
GameObject* EventSystem::Visit(GameObject& go, const UIFrame& frame, Vector2 p) {
  if (!go.activeInHierarchy()) return nullptr;
  // A transparent or non-blocking group hides its whole subtree from the pointer.
  if (const auto* cg = go.GetComponent<CanvasGroup>();
      cg && cg->enabled() && (cg->alpha() <= 0 || !cg->blocksRaycasts()))
    return nullptr;
  if (const auto* mask = go.GetComponent<RectMask2D>();
      mask && mask->enabled() && !UIMath::Contains(frame, p))
    return nullptr;
  const auto& kids = go.transform().children();
  // Children are tried without asking whether the point lies in this object's own rectangle, so
  // one that sticks out can still be hit unless a mask above cuts it off.
  for (std::size_t i = kids.size(); i-- > 0;) {
    const RectTransform* crt = kids[i]->asRect();
    // A child without a RectTransform is skipped together with everything below it.
    if (!crt) continue;
    if (GameObject* hit = Visit(crt->gameObject(), UIMath::ChildFrame(frame, *crt), p)) return hit;
  }
  for (const auto& c : go.components()) {
    const auto* g = dynamic_cast<const Graphic*>(c.get());
    // The first eligible graphic decides for the object, since all graphics on it share the same
    // frame.
    if (g && g->enabled() && g->raycastTarget()) return UIMath::Contains(frame, p) ? &go : nullptr;
  }
  return nullptr;
}

EventSystem::Press* EventSystem::FindPress(int pointerId) {
  // Released records are found as well, so callers must check `active`.
  for (auto& s : presses_)
    if (s.pointerId == pointerId) return &s;
  return nullptr;
}

EventSystem::Press& EventSystem::PressFor(int pointerId) {
  for (auto& s : presses_)
    if (s.pointerId == pointerId) return s;
  // Records are reused by id and not erased, so the list grows only with the number of distinct
  // ids.
  presses_.push_back({});
  presses_.back().pointerId = pointerId;
  return presses_.back();
}

void EventSystem::PointerDown(int pointerId, Vector2 p) { Down(pointerId, p, Raycast(p)); }

void EventSystem::PointerUp(int pointerId, Vector2 p) { Up(pointerId, p, Raycast(p)); }

void EventSystem::Down(int pointerId, Vector2 p, GameObject* hit) {
  // The two targets may differ: an icon can take the down while the button above it takes the
  // click.
  GameObject* downTarget = HandlerInParents<IPointerDownHandler>(hit);
  GameObject* clickTarget = HandlerInParents<IPointerClickHandler>(hit);
  Press& s = PressFor(pointerId);
  s.active = true;
  s.pressPosition = p;
  s.press = downTarget ? downTarget : clickTarget;
  s.click = clickTarget;
  s.hit = hit;
  s.drag = nullptr;
  s.dragging = false;
  s.lastPosition = p;
  PointerEventData data;
  data.position = p;
  data.pressPosition = p;
  data.pointerId = pointerId;
  data.pointerPress = s.press.get();
  data.pointerCurrentRaycast = hit;
  // `s` may move if a handler presses another pointer; it is not used past this point.
  if (downTarget)
    Execute<IPointerDownHandler>(*downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Up(int pointerId, Vector2 p, GameObject* hit) {
  Press* s = FindPress(pointerId);
  if (!s || !s->active) return;
  // Cleared before the handlers run, so a nested up for this pointer returns early and a new press
  // made by a handler is not wiped afterwards.
  s->active = false;
  // Copied out because `s` may move if a handler presses another pointer.
  const Ref<GameObject> press = s->press, click = s->click, drag = s->drag;
  const bool dragging = s->dragging;
  PointerEventData data;
  data.position = p;
  data.pressPosition = s->pressPosition;
  data.pointerId = pointerId;
  data.pointerPress = press.get();
  data.pointerCurrentRaycast = hit;
  // Decided before the up handlers run, which may rearrange the hierarchy.
  const bool releasedOver = click && HandlerInParents<IPointerClickHandler>(hit) == click.get();
  if (GameObject* g = press.get())
    Execute<IPointerUpHandler>(*g, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  // Handlers are compared, not hit objects, so pressing a button's label and releasing on its
  // background still clicks.
  if (GameObject* g = click.get(); g && releasedOver)
    Execute<IPointerClickHandler>(*g, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  if (GameObject* g = drag.get(); g && dragging)
    Execute<IEndDragHandler>(*g, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
}

// `at` is written only after the first three checks pass, so callers may use it only when the
// result is not null.
GameObject* EventSystem::Reachable(const std::string& path, const char* what, Vector2& at) {
  GameObject* go = world_.FindByPath(path);
  if (!go) {
    Log::Warn("{} '{}': no such object", what, path);
    return nullptr;
  }
  if (!go->activeInHierarchy()) {
    Log::Warn("{} '{}': the object is inactive", what, path);
    return nullptr;
  }
  if (UIMath::GroupAlpha(*go) <= 0 || !UIMath::GroupsBlockRaycasts(*go)) {
    Log::Warn("{} '{}': the object is hidden from the pointer by a canvas group", what, path);
    return nullptr;
  }
  at = CentreOf(*go);
  // A player could only press what the pointer would hit at the object's centre.
  GameObject* hit = Raycast(at);
  // A hit on a descendant counts, as when a label covers the centre of its button.
  for (GameObject* g = hit; g; g = g->parentObject())
    if (g == go) return go;
  if (hit) {
    Log::Warn("{} '{}': covered by '{}' at ({}, {})", what, path, hit->Path(), at.x, at.y);
  } else {
    Log::Warn("{} '{}': nothing the pointer can hit at its centre ({}, {})", what, path, at.x, at.y);
  }
  return nullptr;
}

Vector2 EventSystem::CentreOf(GameObject& go) {
  if (const RectTransform* rt = go.transform().asRect())
    return UIMath::ScreenRect(*rt, static_cast<float>(world_.screen().width),
                              static_cast<float>(world_.screen().height))
        .center();
  // Without a rectangle the world position serves directly, as UI world space is in screen pixels.
  const Vector3 p = go.transform().position();
  return {p.x, p.y};
}

bool EventSystem::ClickPath(const std::string& path, int pointerId) {
  Vector2 at;
  if (!Reachable(path, "click", at)) return false;
  PointerDown(pointerId, at);
  // The up casts its own ray, so a down handler that covers or moves the object can prevent the
  // click. The result says only that the press was sent.
  PointerUp(pointerId, at);
  return true;
}

bool EventSystem::PointerDownPath(const std::string& path, int pointerId) {
  Vector2 at;
  if (!Reachable(path, "pointer down", at)) return false;
  PointerDown(pointerId, at);
  return true;
}

bool EventSystem::PointerUpPath(const std::string& path, int pointerId) {
  Vector2 at;
  // An active press is released even when the object can no longer be hit, so the pointer does not
  // stay held; the result is still false.
  const bool over = Reachable(path, "pointer up", at) != nullptr;
  Press* s = FindPress(pointerId);
  if (!s || !s->active) return over;
  // Released where the object is (or, when it cannot be hit, where the press began).
  PointerUp(pointerId, over ? at : s->pressPosition);
  return over;
}

}  // namespace engine
