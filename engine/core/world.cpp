/*
 * Runs the game frame by frame. Step makes its World current, advances the clock and calls
 * subsystems, components, timed tasks and invokes in a fixed order, leaving removals to the end.
 * New components wait in a pending list, are merged into behaviours_ by execution order, get Start
 * once and are then called through per-phase lists. The counter iterating_ is raised while
 * components or tasks run, so that entries are blanked or kept rather than erased under a running
 * loop. The static Time, Random, Screen and Application functions read whichever World is current.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/content_dir.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/store/prefs.h"

namespace engine {

namespace {
// The World that the static functions use; it is not owned here. A new World takes the place and
// its destructor gives it back.
World* gCurrent = nullptr;
int gLiveWorlds = 0;
constexpr int kMaxFixedStepsPerFrame = 17;  // ceil((1/3) / 0.02)
}  // namespace

// Kept on the heap behind a unique_ptr, because the coroutine's promise holds the address of
// routine and the vector may move its elements. The root is declared last, so the coroutine frame
// is destroyed while its routine still exists.
struct World::RoutineEntry {
  Routine routine;
  Task root;
};

// One delayed or repeating call; next is the due moment in scaled game time.
struct World::InvokeEntry {
  Component* owner;
  std::function<void()> fn;
  double next;
  float rate;  // <= 0: once
  bool cancelled;
};

World::World(WorldOptions options) : random_(options.seed) {
  // Class-wide state starts afresh; a World made beside a live one keeps that one's values aside.
  if (gLiveWorlds++ == 0)
    StaticState::ResetAll();
  else
    outerState_ = StaticState::StashAll();
  previous_ = gCurrent;
  gCurrent = this;
  contentDir_ = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  prefs_ = options.prefs ? std::move(options.prefs) : Prefs::OpenMemory();
  ddolScene_ = std::make_unique<Scene>();
  ddolScene_->name_ = "DontDestroyOnLoad";
  ddolScene_->handle_ = -1;
}

// The counter belongs to the process, not to one World, so a number is not handed out twice.
std::size_t World::NextSubsystemId() {
  static std::size_t next = 0;
  return next++;
}

World::~World() {
  // Tear down objects first (their OnDestroy may still reach subsystems), then subsystems.
  iterating_ = 0;
  // Marked first, so that no task is resumed during the teardown below.
  for (auto& e : routines_) e->routine.cancelled = true;
  // Copied out, since removing a tree may change the root lists being read.
  std::vector<GameObject*> roots;
  for (auto& s : scenes_) roots.insert(roots.end(), s->roots_.begin(), s->roots_.end());
  roots.insert(roots.end(), ddolScene_->roots_.begin(), ddolScene_->roots_.end());
  for (GameObject* r : roots) RemoveObjectTree(r);
  // Objects never placed in a scene (still under construction).
  while (!objects_.empty()) RemoveObjectTree(objects_.back().get());
  routines_.clear();
  invokes_.clear();
  if (prefs_) prefs_->Flush();
  subsystems_.clear();
  subsystemsById_.clear();
  if (gCurrent == this) gCurrent = previous_;
  // Put back last: callbacks that ran during the teardown still saw and changed this World's own
  // values, not those of the outer one.
  for (auto& restore : outerState_) restore();
  --gLiveWorlds;
}

// The size is read again on each turn, so a subsystem added by a hook is reached in the same walk.
// The index is a member, so the outer walk's position is saved and restored around a nested walk.
template <typename F>
void World::ForEachSubsystem(F&& hook) {
  const std::size_t outer = hookIndex_;
  for (hookIndex_ = 0; hookIndex_ < subsystems_.size(); ++hookIndex_) hook(*subsystems_[hookIndex_].ptr);
  hookIndex_ = outer;
}

// Aborts when there is no World, as callers get a reference; code that may run outside one asks
// CurrentOrNull instead.
World& World::Current() {
  if (!gCurrent) {
    Log::Error("no World exists; game code ran outside a world");
    std::abort();
  }
  return *gCurrent;
}
World* World::CurrentOrNull() { return gCurrent; }

void World::SetPrefs(std::unique_ptr<Prefs> prefs) {
  // Writes still held by the old store go out before it is replaced.
  if (prefs_) prefs_->Flush();
  prefs_ = std::move(prefs);
}

// Takes the lock so that other threads can hand work to the World's thread; it runs at the start
// of the next Step.
void World::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(fn));
}

void World::DrainPosted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Swapped out under the lock and run after its release, so a posted function can call Post
    // without deadlock. What it posts waits for the next drain.
    work.swap(posted_);
  }
  for (auto& fn : work) fn();
}

// ---------------------------------------------------------------- frame

void World::AdvanceClock(double realDt) {
  if (!(realDt >= 0)) realDt = 0;  // NaN or negative from a broken clock
  TimeState& t = time_;
  t.frameCount++;
  t.unscaledDeltaTime = static_cast<float>(realDt);
  t.realtimeSinceStartup += realDt;
  t.unscaledTime += realDt;
  // The cap comes before the time scale and touches game time only. With a maximum of 0.3, a 2 s
  // hitch at scale 0.5 advances game time by 0.15 s, while the unscaled clocks take the full 2 s.
  double capped = std::min(realDt, static_cast<double>(t.maximumDeltaTime));
  t.deltaTime = static_cast<float>(capped * t.timeScale);
  t.time += t.deltaTime;
  // Moves a fifth of the way to the new value: from 0.02, a frame of 0.03 gives 0.022. The first
  // frame has no history and is taken as it is.
  t.smoothDeltaTime =
      t.frameCount == 1 ? t.deltaTime : t.smoothDeltaTime + (t.deltaTime - t.smoothDeltaTime) * 0.2f;
  t.accumulator += t.deltaTime;
}

// The order of the phases is a contract with game code: Start comes before the first fixed step or
// Update, tasks resume after Update, and LateUpdate sees the results of tweens. The previous
// current World is put back at the end, so one World can be stepped from inside another.
void World::Step(double realDeltaSeconds) {
  World* saved = gCurrent;
  gCurrent = this;
  if (prefs_) prefs_->BeginFrame();
  DrainPosted();
  ForEachSubsystem([](Subsystem& s) { s.OnFrameStart(); });

  // 1. clock
  AdvanceClock(realDeltaSeconds);

  // 2. loads, then Start
  ForEachSubsystem([&](Subsystem& s) { s.OnCompleteLoads(); });
  // After the loads, so components that arrived with them start in this frame.
  RunStarts();

  // 3. fixed steps
  int steps = 0;
  const double fixedDt = time_.fixedDeltaTime;
  // With steps of 0.02, an accumulated 0.05 runs two and leaves 0.01 for the next frame. The small
  // tolerance keeps a rounding error from putting off a step that is due.
  while (time_.accumulator + 1e-7 >= fixedDt && steps < kMaxFixedStepsPerFrame) {
    time_.accumulator -= fixedDt;
    time_.fixedTime += fixedDt;
    // While set, Time::deltaTime and Time::time answer with the fixed step's values.
    time_.inFixedStep = true;
    CallPhase(Phase::Fixed);
    ForEachSubsystem([&](Subsystem& s) { s.OnPhysicsStep(static_cast<float>(fixedDt)); });
    ResumeRoutines(WaitKind::FixedUpdate);
    time_.inFixedStep = false;
    ++steps;
  }
  // When the limit is reached and more than a step is still owed, the backlog is dropped;
  // otherwise slow frames would add steps that make later frames slower still.
  if (steps == kMaxFixedStepsPerFrame && time_.accumulator > fixedDt) time_.accumulator = 0;  // spiral guard

  // 4. input
  input_.Sample();
  ForEachSubsystem([&](Subsystem& s) { s.OnInputSampled(); });

  // 5. Update, tasks, invokes
  CallPhase(Phase::Update);
  ResumeRoutines(WaitKind::NextFrame);
  RunInvokes();

  // 6. tweens
  ForEachSubsystem([&](Subsystem& s) { s.OnAdvanceTweens(); });

  // 7. LateUpdate
  CallPhase(Phase::Late);

  // 8. render
  ForEachSubsystem([&](Subsystem& s) { s.OnRender(); });

  // 9. end of frame
  ResumeRoutines(WaitKind::EndOfFrame);
  ForEachSubsystem([&](Subsystem& s) { s.OnEndOfFrame(); });

  // 10. removals
  RemoveDestroyed();
  // Runs after the removals, which may have stopped tasks of the removed objects.
  SweepRoutines();
  if (prefs_) prefs_->EndFrame(time_.realtimeSinceStartup);
  gCurrent = saved ? saved : this;
}

// Closes the gaps left by removed components and sorts the waiting ones in. It runs before the
// loops that read behaviours_, so those see one list in calling order.
void World::MergePendingBehaviours() {
  if (behavioursHaveHoles_ && !iterating_) {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    behavioursHaveHoles_ = false;
    phaseListsStale_ = true;
    // With components waiting, the merge below renumbers the slots anyway.
    if (pendingBehaviours_.empty()) IndexBehaviours(0);
  }
  if (pendingBehaviours_.empty()) return;
  phaseListsStale_ = true;
  // Creation order breaks ties, so components with equal execution order are called in the order
  // they were registered.
  auto less = [](const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : a->creationSeq_ < b->creationSeq_;
  };
  // Swapping keeps the capacity of both vectors for later merges, so steady play need not allocate
  // here.
  mergePending_.swap(pendingBehaviours_);
  std::vector<Component*>& pending = mergePending_;
  // ForgetBehaviour leaves nulls behind, and the comparison would dereference them.
  pending.erase(std::remove(pending.begin(), pending.end(), nullptr), pending.end());
  for (Component* c : pending) {
    c->phases_ = c->OverriddenPhases();  // a type's, so asked once
    c->pendingBehaviour_ = false;
  }
  std::stable_sort(pending.begin(), pending.end(), less);
  mergeOut_.clear();
  mergeOut_.reserve(behaviours_.size() + pending.size());
  // Holes (nullptr) only exist while iterating, and merges never happen then.
  std::merge(behaviours_.begin(), behaviours_.end(), pending.begin(), pending.end(),
             std::back_inserter(mergeOut_), less);
  behaviours_.swap(mergeOut_);
  pending.clear();
  IndexBehaviours(0);
}

// Records each component's place so that ForgetBehaviour finds it without a search. Slots before
// from have not moved and are skipped.
void World::IndexBehaviours(std::size_t from) {
  for (std::size_t i = from; i < behaviours_.size(); ++i)
    if (behaviours_[i]) behaviours_[i]->behaviourSlot_ = i;
}

void World::RegisterComponent(Component* c) {
  c->creationSeq_ = NextCreationSeq();
  // Transforms get a creation number but no place among the behaviours, so Start and the phase
  // calls do not reach them.
  if (!c->isTransform_) {
    pendingBehaviours_.push_back(c);
    c->pendingBehaviour_ = true;
    startsPending_ = true;
  }
}

// Removes a component from the pending, behaviour and phase lists, after which no loop here can
// call it.
void World::ForgetBehaviour(Component* c) {
  if (c->pendingBehaviour_) {
    auto pit = std::find(pendingBehaviours_.begin(), pendingBehaviours_.end(), c);
    if (pit != pendingBehaviours_.end()) *pit = nullptr;
    c->pendingBehaviour_ = false;
  }
  const std::size_t slot = c->behaviourSlot_;
  c->behaviourSlot_ = Component::kNoSlot;
  // The slot counts only if it still holds this component; one that was never merged has nothing
  // more to undo.
  if (slot >= behaviours_.size() || behaviours_[slot] != c) return;
  if (iterating_) {
    // A loop is walking by index: blanking the entry keeps later ones in place, where erasing
    // would make the loop skip one.
    behaviours_[slot] = nullptr;
    behavioursHaveHoles_ = true;
  } else {
    behaviours_.erase(behaviours_.begin() + static_cast<std::ptrdiff_t>(slot));
    IndexBehaviours(slot);
  }
  phaseListsStale_ = true;
  for (int p = 0; p < 3; ++p) {
    const std::size_t at = c->phaseSlot_[p];
    c->phaseSlot_[p] = Component::kNoSlot;
    auto& list = phaseBehaviours_[p];
    // Blanked even when no loop runs; the stale flag has the lists rebuilt before their next
    // normal use.
    if (at < list.size() && list[at] == c) list[at] = nullptr;
  }
}

// Bit p of phases_ stands for list p, so a value of 5 puts the component in lists 0 and 2. Walking
// behaviours_ in order gives the phase lists the same calling order.
void World::RebuildPhaseLists() {
  for (auto& list : phaseBehaviours_) list.clear();
  for (Component* c : behaviours_) {
    if (!c) continue;
    for (int p = 0; p < 3; ++p) {
      if (!(c->phases_ & (1u << p))) continue;
      c->phaseSlot_[p] = phaseBehaviours_[p].size();
      phaseBehaviours_[p].push_back(c);
    }
  }
  phaseListsStale_ = false;
}

void World::RunStarts() {
  // Nothing became startable since the last pass: no walk.
  if (!startsPending_) return;
  // Cleared before the walk, so a component registered by a Start raises it again for the next
  // call.
  startsPending_ = false;
  // Components that a Start creates get their Start in the same pass.
  for (int guard = 0; guard < 64; ++guard) {
    MergePendingBehaviours();
    bool any = false;
    ++iterating_;
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
      Component* c = behaviours_[i];
      // Components that are inactive or disabled are passed over without being marked, so they can
      // still start later.
      if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a nested pass cannot start the same component twice.
      c->started_ = true;
      any = true;
      c->Start();
    }
    --iterating_;
    // Another round is needed only if a Start ran and new components are waiting; the guard ends a
    // chain that keeps creating more.
    if (!any || pendingBehaviours_.empty()) break;
  }
}

void World::CallPhase(Phase phase) {
  MergePendingBehaviours();
  // A phase called from inside another loop walks every behaviour: the lists are not rebuilt
  // under a running loop.
  if (phaseListsStale_ && !iterating_) RebuildPhaseLists();
  const std::vector<Component*>& list =
      phaseListsStale_ ? behaviours_ : phaseBehaviours_[static_cast<int>(phase)];
  ++iterating_;
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Checked at the moment of the call, so a component disabled by an earlier one in the same
    // phase is already left out.
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
    switch (phase) {
      case Phase::Fixed:
        c->FixedUpdate();
        break;
      case Phase::Update:
        c->Update();
        break;
      case Phase::Late:
        c->LateUpdate();
        break;
    }
  }
  --iterating_;
}

// ---------------------------------------------------------------- timed tasks

void Task::promise_type::unhandled_exception() {
  // An awaiting task gets the exception rethrown in its await_resume and can catch it there. Only
  // a root, which has no awaiter, reports it here.
  exception = std::current_exception();
  if (!continuation) {
    try {
      // Rethrown on the spot because the stored pointer does not reveal the exception's type.
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      Log::Error("timed task stopped by an exception: {}", e.what());
    } catch (...) {
      Log::Error("timed task stopped by an unknown exception");
    }
  }
}

void detail::Suspend(Routine* r, std::coroutine_handle<> h, WaitKind kind, double amount,
                     std::function<bool()> predicate) {
  if (!r) {
    Log::Error("a task waited without being started with StartCoroutine");
    return;
  }
  World& w = World::Current();
  // The innermost coroutine is the one resumed; its parents go on through their continuations as
  // the children finish.
  r->current = h;
  r->kind = kind;
  r->predicate = std::move(predicate);
  // The pass and frame numbers stop a wait from being satisfied by the pass or frame that recorded
  // it.
  r->queuedPass = w.pass_;
  r->queuedFrame = w.time_.frameCount;
  // Measured in scaled game time, so the wait stretches with slow motion and stands still at scale
  // 0; the realtime wait below does not.
  if (kind == WaitKind::Seconds) r->until = w.time_.time + amount;
  if (kind == WaitKind::Realtime) r->until = w.time_.realtimeSinceStartup + amount;
}

// Runs the task up to its first wait before returning. An empty task or an inactive owner gives an
// empty handle, and the body does not run at all.
Coroutine World::StartCoroutine(Component* owner, Task task) {
  if (!task.valid()) return {};
  if (!owner || !owner->gameObject_->activeInHierarchy_) {
    Log::Warn("cannot start a task on '{}': its object is inactive",
              owner ? owner->name() : std::string("?"));
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->routine.id = ++nextRoutineId_;
  entry->routine.owner = owner;
  entry->root = std::move(task);
  // Linked before the first resume: a wait reads this pointer to find its record, and awaited
  // child tasks inherit it.
  entry->root.handle().promise().routine = &entry->routine;
  entry->routine.current = entry->root.handle();
  Routine* r = &entry->routine;
  // Copied now, because the sweep below can free the entry of a task that has already finished.
  Coroutine handle{r->id};
  routines_.push_back(std::move(entry));
  r->kind = WaitKind::Running;
  r->current.resume();
  if (!iterating_ && (r->done || r->cancelled)) SweepRoutines();
  return handle;
}

// Only marks the entry, so a task may stop itself: it runs on to its next wait and is not resumed
// from there. The sweep frees it later.
void World::StopCoroutine(Component* owner, const Coroutine& c) {
  for (auto& e : routines_)
    if (e->routine.id == c.id && e->routine.owner == owner) e->routine.cancelled = true;
}

void World::StopAllCoroutines(Component* owner) {
  for (auto& e : routines_)
    if (e->routine.owner == owner) e->routine.cancelled = true;
}

std::size_t World::routineCount() const {
  std::size_t n = 0;
  for (auto& e : routines_)
    if (!e->routine.done && !e->routine.cancelled) ++n;
  return n;
}

// Goes through the tasks present at the start and resumes those whose wait belongs to this point
// of the frame. Timed and predicate waits are tested only in the NextFrame pass, once a frame
// after Update.
void World::ResumeRoutines(WaitKind which) {
  const std::uint64_t pass = ++pass_;
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Routine& r = routines_[i]->routine;
    if (r.done || r.cancelled || r.queuedPass >= pass) continue;
    bool ready = false;
    switch (r.kind) {
      case WaitKind::FixedUpdate:
        ready = which == WaitKind::FixedUpdate;
        break;
      case WaitKind::EndOfFrame:
        ready = which == WaitKind::EndOfFrame;
        break;
      case WaitKind::NextFrame:
        ready = which == WaitKind::NextFrame && time_.frameCount > r.queuedFrame;
        break;
      case WaitKind::Seconds:
        // The frame test makes even a wait of 0 seconds last until the next frame.
        ready = which == WaitKind::NextFrame && time_.frameCount > r.queuedFrame && time_.time >= r.until;
        break;
      case WaitKind::Realtime:
        ready = which == WaitKind::NextFrame && time_.frameCount > r.queuedFrame &&
                time_.realtimeSinceStartup >= r.until;
        break;
      case WaitKind::Until:
        ready = which == WaitKind::NextFrame && r.predicate && r.predicate();
        break;
      case WaitKind::While:
        ready = which == WaitKind::NextFrame && !(r.predicate && r.predicate());
        break;
      case WaitKind::Running:
        break;
    }
    if (!ready) continue;
    // Running marks the task as being on the call stack, which keeps the sweep from destroying its
    // frame.
    r.kind = WaitKind::Running;
    r.predicate = nullptr;
    // Raised so that a sweep triggered inside the task does nothing and the indexes of this loop
    // stay valid.
    ++iterating_;
    r.current.resume();
    --iterating_;
  }
  SweepRoutines();
}

// The first pass frees tasks stopped or finished while not marked Running, as a running one still
// needs its frame. The second frees those whose root coroutine has reached its end.
void World::SweepRoutines() {
  if (iterating_) return;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineEntry>& e) {
                                   return (e->routine.done || e->routine.cancelled) &&
                                          e->routine.kind != WaitKind::Running;
                                 }),
                  routines_.end());
  // A finished root is no longer Running (final suspend): clear those too.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineEntry>& e) {
                                   return e->routine.done && e->root.done();
                                 }),
                  routines_.end());
}

void World::AddInvoke(Component* owner, std::function<void()> fn, float delay, float rate) {
  invokes_.push_back({owner, std::move(fn), time_.time + delay, rate, false});
}

void World::CancelInvoke(Component* owner) {
  // Marked rather than erased, because a callback may call this while RunInvokes is walking the
  // list.
  for (auto& e : invokes_)
    if (e.owner == owner) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner) const {
  for (auto& e : invokes_)
    if (e.owner == owner && !e.cancelled) return true;
  return false;
}

void World::RunInvokes() {
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || time_.time < invokes_[i].next) continue;
    auto fn = invokes_[i].fn;  // the callback may add invokes and move the vector
    if (invokes_[i].rate > 0) {
      // Counts from the due time, not from now, so repeats do not drift. Due at 1.0 with a rate of
      // 0.5, a frame at 1.6 calls once and sets 1.5, which the next frame catches up.
      invokes_[i].next += invokes_[i].rate;
    } else {
      // Set before the call, so the callback no longer finds its own entry when it asks
      // IsInvoking.
      invokes_[i].cancelled = true;
    }
    fn();
  }
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
      invokes_.end());
}

// ---------------------------------------------------------------- application

void World::SetApplicationPaused(bool paused) {
  if (application_.isPaused == paused) return;
  application_.isPaused = paused;
  ForEachSubsystem([&](Subsystem& s) { s.OnApplicationPause(paused); });
  ForEachObject(
      [&](GameObject& g) {
        // Indexed with the size read afresh, since a callback may add components and move the
        // vector.
        for (std::size_t i = 0; i < g.components().size(); ++i) {
          Component* c = g.components()[i].get();
          if (c->awoken_ && c->enabled_) c->OnApplicationPause(paused);
        }
      },
      false);
  // A paused application may be ended without further notice, so the store is written out now.
  if (paused && prefs_) prefs_->Flush();
}

void World::Quit() {
  if (application_.quitRequested) return;
  // Set before the callbacks, so a Quit called from one of them returns at once. The function
  // itself does not end the process.
  application_.quitRequested = true;
  ForEachObject(
      [&](GameObject& g) {
        for (std::size_t i = 0; i < g.components().size(); ++i) {
          Component* c = g.components()[i].get();
          // Unlike the pause call, this one also reaches disabled components, as it is their last
          // chance to save.
          if (c->awoken_) c->OnApplicationQuit();
        }
      },
      true);
  ForEachSubsystem([](Subsystem& s) { s.OnApplicationQuit(); });
  if (prefs_) prefs_->Flush();
}

// ---------------------------------------------------------------- statics

float Time::deltaTime() {
  auto& t = World::Current().time();
  // Inside a fixed step this is the step's length, so the same movement code works from
  // FixedUpdate and Update.
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return World::Current().time().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return World::Current().time().smoothDeltaTime; }
float Time::fixedDeltaTime() { return World::Current().time().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float v) {
  // A step of 0 would take nothing off the accumulator, so values that are not positive are
  // ignored.
  if (v > 0) World::Current().time().fixedDeltaTime = v;
}
float Time::time() {
  auto& t = World::Current().time();
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return static_cast<float>(World::Current().time().unscaledTime); }
float Time::realtimeSinceStartup() {
  return static_cast<float>(World::Current().time().realtimeSinceStartup);
}
float Time::timeSinceLevelLoad() {
  auto& t = World::Current().time();
  return static_cast<float>(t.time - t.levelLoadTime);
}
float Time::fixedTime() { return static_cast<float>(World::Current().time().fixedTime); }
float Time::timeScale() { return World::Current().time().timeScale; }
// Negative values become 0, which halts game time while the unscaled clocks run on.
void Time::SetTimeScale(float v) { World::Current().time().timeScale = std::max(0.0f, v); }
int Time::frameCount() { return static_cast<int>(World::Current().time().frameCount); }

// The draws share the current World's generator, so an extra draw anywhere shifts the numbers that
// follow it.
int Random::Range(int a, int b) { return World::Current().random().Range(a, b); }
float Random::Range(float a, float b) { return World::Current().random().Range(a, b); }
float Random::value() { return World::Current().random().value(); }
math::Vector3 Random::insideUnitSphere() { return World::Current().random().insideUnitSphere(); }
math::Vector2 Random::insideUnitCircle() { return World::Current().random().insideUnitCircle(); }
void Random::InitState(std::uint32_t seed) { World::Current().random().Seed(seed); }

int Application::targetFrameRate() { return World::Current().application().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { World::Current().application().targetFrameRate = fps; }
bool Application::isPaused() { return World::Current().application().isPaused; }
const std::string& Application::version() { return World::Current().application().version; }
void Application::Quit() { World::Current().Quit(); }

int Screen::width() { return World::Current().screen().width; }
int Screen::height() { return World::Current().screen().height; }
float Screen::dpi() { return World::Current().screen().dpi; }

void Destroy(Object* obj, float delay) { World::Current().Destroy(obj, delay); }
void DestroyImmediate(Object* obj) { World::Current().DestroyImmediate(obj); }
void DontDestroyOnLoad(GameObject* obj) { World::Current().DontDestroyOnLoad(obj); }

}  // namespace engine
