#pragma once
// The World owns one running game: scenes and objects, time, input, the timed-task scheduler,
// engine subsystems (physics, tweens, audio, UI, ...), the store and the random generator.
//
// Order within a frame (Step), which the whole engine relies on:
//   1. Clock: deltaTime = real frame time capped at maximumDeltaTime (1/3 s), times scale.
//   2. Pending scene loads complete (subsystem hook), then Start on every enabled component that
//      has not started, before any of its updates.
//   3. Fixed steps while the accumulator holds fixedDeltaTime: FixedUpdate on all, the physics
//      step with its contact callbacks (subsystem hook), tasks waiting for the fixed update.
//   4. Input is sampled for the frame; UI pointer dispatch (subsystem hook).
//   5. Update on all; tasks waiting for the next frame, seconds, or a condition resume; due
//      Invoke callbacks run.
//   6. Tweens advance (subsystem hook).
//   7. LateUpdate on all.
//   8. Render (subsystem hook; visibility is computed also without a window).
//   9. Tasks waiting for the end of the frame resume; end-of-frame hooks (store commit).
//  10. Objects destroyed with Destroy are removed: OnDisable, OnDestroy, children first.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"
#include "engine/math/random.h"
#include "engine/store/prefs.h"

namespace engine {

class Component;
class GameObject;
class Object;
class World;

// Where each engine subsystem sits in its World: subsystems are kept in this order whatever the
// order of their first use, and each frame hook runs through them in it.
namespace subsystem_order {
inline constexpr int Platform = 10;
inline constexpr int HttpService = 15;
inline constexpr int SceneManager = 20;
inline constexpr int Audio = 30;
inline constexpr int Physics = 40;
inline constexpr int EventSystem = 50;
inline constexpr int TweenManager = 60;
inline constexpr int RenderSettings = 70;
inline constexpr int Renderer = 80;
inline constexpr int Analytics = 90;
inline constexpr int ResourceCache = 100;
inline constexpr int MeshShapeCache = 110;
inline constexpr int EnabledLists = 120;
}  // namespace subsystem_order

// Engine modules that take part in the frame. Created on first use with World::Get<T>(); each
// names its place with `static constexpr int kOrder = subsystem_order::...`.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void OnFrameStart() {}               // before anything else in the frame
  virtual void OnCompleteLoads() {}            // step 2, before Start
  virtual void OnPhysicsStep(float /*dt*/) {}  // step 3, after FixedUpdate
  virtual void OnInputSampled() {}             // step 4
  virtual void OnAdvanceTweens() {}            // step 6
  virtual void OnRender() {}                   // step 8
  virtual void OnEndOfFrame() {}               // step 9, after end-of-frame tasks
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
};

struct TimeState {
  double time = 0;  // game time at the start of this frame
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double levelLoadTime = 0;  // time when the last non-additive load completed
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
  double accumulator = 0;
};

struct ApplicationSettings {
  int targetFrameRate = -1;
  bool isPaused = false;
  bool quitRequested = false;
  bool isFocused = true;
  bool desktopWindow = false;              // a desktop window (fullscreen and quit make sense)
  bool fullscreenToggleRequested = false;  // set by the game, served by the window player
  std::string version = TORBAKK_VERSION;
  std::string persistentDataPath;
};

// Which renderers draw into the shadow map.
enum class ShadowCasters { Moving = 1, All = 2 };

// What a quality level sets (engine/render/quality_levels.h holds the levels' values).
struct QualitySettings {
  int level = 2;
  bool shadows = true;
  int shadowResolution = 2;  // 0..3 = 512, 1024, 2048, 4096
  float shadowDistance = 60;
  ShadowCasters shadowCasters = ShadowCasters::All;
  bool softShadows = true;   // filtered over several taps; otherwise one hardware-filtered tap
  float sceneryDensity = 1;  // share of optional scenery shown, 0..1
  float particleScale = 1;   // multiplies every emitter's rate and bursts
  bool antiAliasing = true;  // edge smoothing of the 3D image
  int forcedLevel = -1;      // a level given on the command line, winning over the stored setting
  int vSyncCount = 1;
  std::vector<std::string> names{"Low", "Medium", "High"};
};

struct ScreenInfo {
  int width = 1920;
  int height = 1080;
  float dpi = 160;
};

struct WorldOptions {
  std::uint32_t seed = 1;
  std::string contentDir;        // empty: the source tree's content/
  std::unique_ptr<Prefs> prefs;  // null: a memory store
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The World that game code's static accessors read (the most recently created live one).
  static World& Current();
  static World* CurrentOrNull();

  // Runs one frame with this much real time elapsed.
  void Step(double realDeltaSeconds);

  // --- subsystems ---
  template <typename T>
  T& Get() {
    // Looked up by a number per type, not by comparing type names: some are reached every frame.
    const std::size_t id = SubsystemId<T>();
    if (id < subsystemsById_.size() && subsystemsById_[id]) return static_cast<T&>(*subsystemsById_[id]);
    static_assert(
        requires { T::kOrder; }, "a subsystem names its place in subsystem_order");
    auto p = std::make_unique<T>(*this);
    T& ref = *p;
    std::size_t at = 0;
    while (at < subsystems_.size() && subsystems_[at].order <= T::kOrder) ++at;
    // Created from inside a hook: the subsystem being called keeps its turn.
    if (hookIndex_ != kNoHook && at <= hookIndex_) ++hookIndex_;
    subsystems_.insert(subsystems_.begin() + static_cast<std::ptrdiff_t>(at),
                       SubsystemSlot{T::kOrder, std::move(p)});
    if (subsystemsById_.size() <= id) subsystemsById_.resize(id + 1, nullptr);
    subsystemsById_[id] = &ref;
    return ref;
  }
  template <typename T>
  T* Find() {
    const std::size_t id = SubsystemId<T>();
    return id < subsystemsById_.size() ? static_cast<T*>(subsystemsById_[id]) : nullptr;
  }

  // --- state ---
  TimeState& time() { return time_; }
  InputState& input() { return input_; }
  math::Random& random() { return random_; }
  Prefs& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<Prefs> prefs);
  ApplicationSettings& application() { return application_; }
  QualitySettings& quality() { return quality_; }
  ScreenInfo& screen() { return screen_; }
  const std::string& contentDir() const { return contentDir_; }

  // Hands work from another thread to the main thread; run at the start of the next frame.
  void Post(std::function<void()> fn);

  // --- scenes (file loading lives in the SceneManager) ---
  Scene* CreateScene(const std::string& name);
  void UnloadScene(Scene* scene);  // removes its objects now
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* activeScene() const { return activeScene_; }
  void SetActiveScene(Scene* s) { activeScene_ = s; }
  Scene* dontDestroyOnLoadScene() { return ddolScene_.get(); }
  void MarkLevelLoaded() { time_.levelLoadTime = time_.time; }

  // --- objects ---
  // A new object; `constructing` objects get no lifecycle calls until Place().
  GameObject* NewObject(const std::string& name, bool ui, bool constructing = false);
  // Puts a constructed object (and its subtree) at the root of a scene or under a parent and
  // runs Awake/OnEnable in hierarchy order.
  void Place(GameObject* root, Scene* scene, class Transform* parent);
  void Destroy(Object* obj, float delay = 0);
  void DestroyImmediate(Object* obj);
  void DontDestroyOnLoad(GameObject* obj);
  // Every object of every loaded scene (DontDestroyOnLoad included), depth first.
  // Takes any callable, so a walk allocates nothing.
  template <typename F>
  void ForEachObject(F&& fn, bool includeInactive) const;
  std::size_t objectCount() const { return objects_.size(); }

  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  GameObject* FindByPath(const std::string& path) const;  // "Root/child/grandchild"

  // --- application events from the platform ---
  void SetApplicationPaused(bool paused);
  void Quit();

  // --- timed tasks (used by Component) ---
  Coroutine StartCoroutine(Component* owner, Task task);
  void StopCoroutine(Component* owner, const Coroutine& c);
  void StopAllCoroutines(Component* owner);
  void AddInvoke(Component* owner, std::function<void()> fn, float delay, float rate);
  void CancelInvoke(Component* owner);
  bool IsInvoking(const Component* owner) const;
  std::size_t routineCount() const;

  // --- used by GameObject/Component ---
  void RegisterComponent(Component* c);
  std::uint64_t NextCreationSeq() { return ++creationSeq_; }
  // Counts re-parentings, so a cached walk up the hierarchy knows when to walk again.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void TouchHierarchy() { ++hierarchyVersion_; }
  // A component may have become ready for its Start (enabled, or its object activated).
  void NoteStartable() { startsPending_ = true; }

 private:
  template <typename F>
  static void WalkObject(GameObject* g, F& fn, bool includeInactive);
  friend class GameObject;
  friend void detail::Suspend(Routine*, std::coroutine_handle<>, WaitKind, double, std::function<bool()>);
  struct RoutineEntry;
  struct InvokeEntry;
  static std::size_t NextSubsystemId();
  template <typename T>
  static std::size_t SubsystemId() {
    static const std::size_t id = NextSubsystemId();
    return id;
  }
  struct SubsystemSlot {
    int order;
    std::unique_ptr<Subsystem> ptr;
  };
  // Calls a hook on every subsystem in order, also on one created during the pass.
  template <typename F>
  void ForEachSubsystem(F&& hook);
  static constexpr std::size_t kNoHook = ~std::size_t{0};
  std::size_t hookIndex_ = kNoHook;
  enum class Phase { Fixed, Update, Late };

  void AdvanceClock(double realDt);
  void RunStarts();
  void MergePendingBehaviours();
  void IndexBehaviours(std::size_t from);  // behaviourSlot_ of behaviours_[from..]
  void CallPhase(Phase phase);
  void RebuildPhaseLists();
  // Takes a removed behaviour out of every list (a hole while a loop runs over the list).
  void ForgetBehaviour(Component* c);
  void ResumeRoutines(WaitKind which);
  void RunInvokes();
  void SweepRoutines();
  void RemoveDestroyed();
  void RemoveObjectTree(GameObject* go);
  void RemoveComponent(Component* c);
  void FreeObject(GameObject* go);
  void DrainPosted();

  TimeState time_;
  InputState input_;
  math::Random random_;
  std::unique_ptr<Prefs> prefs_;
  ApplicationSettings application_;
  QualitySettings quality_;
  ScreenInfo screen_;
  std::string contentDir_;

  std::vector<SubsystemSlot> subsystems_;
  std::vector<Subsystem*> subsystemsById_;  // by SubsystemId, null where not created
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> ddolScene_;
  Scene* activeScene_ = nullptr;
  int nextSceneHandle_ = 1;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;               // sorted by (order, creation)
  std::vector<Component*> pendingBehaviours_;        // registered since the last merge
  std::vector<Component*> mergePending_, mergeOut_;  // a merge's buffers, kept for the next one
  int iterating_ = 0;                                // depth of loops over behaviours or routines
  bool behavioursHaveHoles_ = false;
  // Per phase, the behaviours whose type overrides that phase's method, in behaviours_ order:
  // the frame calls only those. Rebuilt after behaviours_ changes.
  std::vector<Component*> phaseBehaviours_[3];
  bool phaseListsStale_ = true;
  bool startsPending_ = true;  // some behaviour may be waiting for its Start
  std::uint64_t creationSeq_ = 0;
  std::uint64_t hierarchyVersion_ = 0;

  struct PendingDestroy {
    std::shared_ptr<struct ObjectLife> life;
    double at;
  };
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<PendingDestroy> destroyDue_, destroyLater_;  // RemoveDestroyed's buffers

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<InvokeEntry> invokes_;
  std::uint64_t nextRoutineId_ = 0;
  std::uint64_t pass_ = 1;

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;

  World* previous_ = nullptr;
  std::vector<std::function<void()>> outerState_;  // class-wide values of the World made before
};

// Static views of the current World for game code.
struct Time {
  static float deltaTime();  // the fixed step inside FixedUpdate
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float v);
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float v);
  static int frameCount();
};

struct Random {
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float value();
  static math::Vector3 insideUnitSphere();
  static math::Vector2 insideUnitCircle();
  static void InitState(std::uint32_t seed);
};

struct Application {
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool isPaused();
  static const std::string& version();
  static void Quit();
};

struct Screen {
  static int width();
  static int height();
  static float dpi();
};

// Free helpers mirroring the usual engine calls.
void Destroy(Object* obj, float delay = 0);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject* obj);

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {

template <typename F>
void World::WalkObject(GameObject* g, F& fn, bool includeInactive) {
  if (!includeInactive && !g->activeInHierarchy_) return;
  fn(*g);
  const auto& children = g->transform_->children_;
  for (std::size_t i = 0; i < children.size(); ++i)
    WalkObject(&children[i]->gameObject(), fn, includeInactive);
}

template <typename F>
void World::ForEachObject(F&& fn, bool includeInactive) const {
  for (std::size_t si = 0; si < scenes_.size(); ++si) {
    const auto& roots = scenes_[si]->roots_;
    for (std::size_t i = 0; i < roots.size(); ++i) WalkObject(roots[i], fn, includeInactive);
  }
  const auto& ddol = ddolScene_->roots_;
  for (std::size_t i = 0; i < ddol.size(); ++i) WalkObject(ddol[i], fn, includeInactive);
}

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  ForEachObject(
      [&](GameObject& g) {
        if (found) return;
        if (auto* c = g.GetComponent<T>()) found = c;
      },
      includeInactive);
  return found;
}

template <typename T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  ForEachObject([&](GameObject& g) { g.GetComponents(out); }, includeInactive);
  return out;
}

template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current().FindObjectsOfType<T>(includeInactive);
}

// Singleton accessor body: the cached live instance, else the first one in the loaded scenes.
template <typename T>
T* InstanceOf(Ref<T>& cache) {
  if (T* p = cache.get()) return p;
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  cache = w->FindObjectOfType<T>(true);
  return cache.get();
}

}  // namespace engine
