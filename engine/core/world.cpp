/*
 * Runs a game world: it steps the frame through its phases, owns scenes, objects, systems and
 * assets, and takes components from creation to deletion. Step drives the phases in a set order;
 * component hooks and systems run inside them. Objects are owned by their parent or by a scene's
 * root list, while components_, frameList_ and pendingStart_ hold plain pointers that must be
 * cleared before a component is deleted. Destroying marks an object at once, but its memory goes
 * in the Destruction phase. Creation hooks wait until a copied tree or a built scene is complete.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/type_name.h"

namespace engine {

// Changes only the scene pointers of the subtree. The caller moves the owning pointer between the
// root lists, as DoLoadScene does for persistent roots.
void World::MoveToScene(GameObject& object, Scene* scene) {
    object.scene_ = scene;
    for (const auto& child : object.children_) MoveToScene(*child, scene);
}

const char* FramePhaseName(FramePhase phase) {
    // Indexed by the phase's number, so the names must stay in the enum's order. A phase added
    // without a name here leaves a null pointer at the end of the table.
    static const char* const names[kFramePhaseCount] = {
        "input",     "start",       "physics",
        "update",    "routines",    "tweens",
        "animation", "late update", "cameras and particles",
        "render",    "destruction", "end of frame",
        "scene load"};
    // The cast to unsigned turns a negative value into a large one, so a single comparison covers
    // both ends of the range.
    ENGINE_ASSERT(static_cast<unsigned>(phase) < static_cast<unsigned>(kFramePhaseCount));
    return names[static_cast<int>(phase)];
}

// Phases not listed are skipped while paused. That includes Routines, so the delays of timed
// destroys stand still too, and EndOfFrame. Destruction stays on so that objects destroyed from an
// input handler still go away.
bool RunsWhilePaused(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
        case FramePhase::Start:
        case FramePhase::Render:
        case FramePhase::Destruction:
        case FramePhase::SceneLoad:
            return true;
        default:
            return false;
    }
}

World::World() {
    auto untitled = std::make_unique<Scene>();
    untitled->name_ = "Untitled";
    scenes_.push_back(std::move(untitled));
    persistentScene_ = std::make_unique<Scene>();
    persistentScene_->name_ = "Persistent";
    templates_ = std::make_unique<Scene>();
    templates_->name_ = "Templates";
    // NewObject makes an object active only in a live scene, so templates are never active in the
    // hierarchy and get no Awake, OnEnable or frame steps.
    templates_->live_ = false;
}

World::~World() {
    {
        // The teardown's disable and destroy steps run with this world current.
        Scope current(*this);
        // Kept copies belong to no scene, so UnloadScene would not reach them; they are dropped on
        // their own.
        keptCopies_.clear();
        for (auto& scene : scenes_) UnloadScene(*scene);
        // Persistent objects go after the ordinary scenes, so hooks of scene objects can still use
        // them. Both unloads come before routines, systems and assets are cleared, because
        // OnDisable and OnDestroy may call on any of these.
        UnloadScene(*persistentScene_);
        routines_.Clear();
        scenes_.clear();
        persistentScene_.reset();
        templates_.reset();
        systems_.clear();
        phaseSystems_ = {};
        assets_.clear();
        // The services last, the last made first: what the steps above used is still there.
        while (!context_.empty()) context_.pop_back();
    }
    // A Scope still open on this world would leave it current once gone.
    if (current_ == this) current_ = nullptr;
}

// --- The frame -------------------------------------------------------------------------

void World::Step(double frameTime) {
    Scope current(*this);
    ++frame_;
    frameTime_ = frameTime;
    routines_.BeginFrame(frame_);

    using Clock = std::chrono::steady_clock;
    // Each stage is timed from the end of the last one that ran, so work between two stages is
    // counted to the later one. A skipped stage reports 0 and leaves the mark where it was.
    auto mark = profilePhases ? Clock::now() : Clock::time_point{};
    // One stage of the frame: the phase is current while it runs, and timed when profiling.
    // A paused frame skips the stages that would move game time (RunsWhilePaused).
    auto stage = [&](FramePhase phase, auto&& run) {
        // paused_ is read again for each stage: if it becomes true during Update, the later stages
        // of that same frame that need running time are skipped as well.
        if (paused_ && !RunsWhilePaused(phase)) {
            if (profilePhases) phaseNs_[static_cast<int>(phase)] = 0;
            return;
        }
        phase_ = phase;
        run();
        if (profilePhases) {
            const auto now = Clock::now();
            phaseNs_[static_cast<int>(phase)] =
                std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark).count();
            mark = now;
        }
    };

    // Input runs before the clock moves, so code called from it sees a delta of 0 and the time of
    // the previous frame. A paused frame keeps that 0 to its end.
    deltaTime_ = 0.0;
    stage(FramePhase::Input, [&] {
        SamplePointer();
        RunSystems(FramePhase::Input);
    });
    // Game time moves only in a frame that is not paused once its input has been handled (a
    // control that pauses or resumes holds for its whole frame).
    if (!paused_) {
        deltaTime_ = frameTime;
        // Compensated sum, so a long run of 1/60 s frames reads as the times people expect.
        const double y = frameTime - timeCompensation_;
        const double t = time_ + y;
        // What rounding added beyond y is kept and taken off the next frame's step. If t came out
        // 1e-14 too high, timeCompensation_ becomes 1e-14 and the next y is smaller by that much.
        // Algebraically the expression is zero, so a build that lets the compiler reorder
        // floating-point sums would lose the correction.
        timeCompensation_ = (t - time_) - y;
        time_ = t;
    }
    stage(FramePhase::Start, [&] { RunStartSteps(); });
    // Physics systems get OnFixedStep from RunFixedSteps and no OnPhase call for this phase.
    stage(FramePhase::Physics, [&] { RunFixedSteps(); });
    stage(FramePhase::Update, [&] { RunFrameSteps(FramePhase::Update); });
    // Timed destroys are checked after the routines, and a due object joins the queue that the
    // Destruction stage empties later in the same frame.
    stage(FramePhase::Routines, [&] {
        routines_.RunFramePhase(deltaTime_);
        CompleteDelayedDestroys();
    });
    stage(FramePhase::Tweens, [&] { RunSystems(FramePhase::Tweens); });
    stage(FramePhase::Animation, [&] { RunSystems(FramePhase::Animation); });
    stage(FramePhase::LateUpdate, [&] { RunFrameSteps(FramePhase::LateUpdate); });
    stage(FramePhase::CamerasAndParticles, [&] { RunSystems(FramePhase::CamerasAndParticles); });
    stage(FramePhase::Render, [&] { RunSystems(FramePhase::Render); });
    stage(FramePhase::Destruction, [&] { CompleteDestructions(); });
    stage(FramePhase::EndOfFrame, [&] { routines_.RunEndOfFramePhase(); });
    // Loading comes last, so no earlier stage of this frame has its objects replaced by a load
    // asked for with LoadScene.
    stage(FramePhase::SceneLoad, [&] { CompletePendingLoad(); });
}

void World::CapturePointer() {
    // A press can be claimed only in the frame it goes down; calls in later frames of the same
    // press do nothing.
    if (pointer_.down) pointerCaptured_ = true;
}

void World::SamplePointer() {
    // A captured press ends with the frame of its release.
    if (pointerCaptured_ && !pointer_.held) pointerCaptured_ = false;
    // OverridePointer needs the state from before this sample to work out its own edges, and
    // wasPressed_ is overwritten a few lines below.
    pressedBefore_ = wasPressed_;
    // The edges compare this frame's fed state with the last frame's. Fed states of false, true,
    // true, false over four frames give down in the second, held in the second and third, and
    // released in the fourth.
    pointer_.down = feedPressed_ && !wasPressed_;
    pointer_.released = !feedPressed_ && wasPressed_;
    pointer_.held = feedPressed_;
    pointer_.position = ToLogical(feedPosition_);
    wasPressed_ = feedPressed_;
    // Only the position is copied, so a captured press does not show up in uncaptured_ through
    // this method.
    uncaptured_.position = pointer_.position;
    // The flag is taken and cleared first, so a loss of focus reported by a listener below counts
    // for the next frame. Keys are released before the keyboard is sampled, and listeners are told
    // last, when pointer and keyboard already hold this frame's values.
    const bool focusLost = focusLost_;
    focusLost_ = false;
    if (focusLost) keyboard_.ReleaseAll();
    keyboard_.Sample();
    if (focusLost) onFocusLost.Invoke();
}

// Replaces the sampled pointer for the current frame. It must run after SamplePointer, which sets
// pressedBefore_ and would otherwise overwrite the result.
void World::OverridePointer(bool pressed, glm::vec2 logicalPosition) {
    pointer_.down = pressed && !pressedBefore_;
    pointer_.released = !pressed && pressedBefore_;
    pointer_.held = pressed;
    pointer_.position = logicalPosition;
    uncaptured_.position = logicalPosition;
    // The next sample takes its edges from the overridden state: after an override to pressed, a
    // feed that is not pressed gives released in the next frame.
    wasPressed_ = pressed;
}

void World::RunStartSteps() {
    // Components that become live during this phase start in the next frame.
    startScratch_.swap(pendingStart_);
    pendingStart_.clear();
    for (Component* c : startScratch_) {
        // A component dropped here because it is not live is queued again by UpdateLive when it
        // next becomes live. One that went off and on before its Start is in the list twice, and
        // started_ stops the second call.
        if (c->started_ || !c->live_ || c->destroyRequested_) continue;
        // Start waits for the frame after creation. A component made in frame 10 starts in frame
        // 11, while one made by the Input stage of frame 11 is put back and starts in frame 12.
        if (c->createdFrame_ >= frame_) {
            pendingStart_.push_back(c);
            continue;
        }
        c->started_ = true;
        Guard(*c, "Start", [c] { c->Start(); });
    }
    startScratch_.clear();
}

// Turns uneven frame times into steps of equal length. With a fixed step of 0.02 s, a 0.05 s frame
// runs two steps and keeps 0.01 s; another 0.05 s frame then has 0.06 s and runs three.
void World::RunFixedSteps() {
    accumulator_ += deltaTime_;
    int steps = 0;
    const std::vector<WorldSystem*>& physics = systemsOf(FramePhase::Physics);
    // The tolerance lets a step run when rounding leaves the sum a hair under a whole step. The
    // accumulator can then end slightly below zero, which the next frame makes up.
    while (accumulator_ + kTimeTolerance >= fixedDeltaTime_ && steps < kMaxPhysicsStepsPerFrame) {
        accumulator_ -= fixedDeltaTime_;
        ++steps;
        ++fixedSteps_;
        // Components run FixedUpdate before the physics systems advance, so what they change
        // counts in this same step.
        RunFrameSteps(FramePhase::Physics);
        // The count is taken before the loop, so a system installed by one of these calls joins at
        // the next fixed step.
        for (std::size_t i = 0, n = physics.size(); i < n; ++i) {
            physics[i]->OnFixedStep(*this, fixedDeltaTime_);
        }
    }
    // A long frame must not spiral: drop whatever the step limit left behind.
    if (steps == kMaxPhysicsStepsPerFrame && accumulator_ >= fixedDeltaTime_) accumulator_ = 0.0;
}

void World::RunFrameSteps(FramePhase phase) {
    // FixedUpdate (in the physics phase), Update or LateUpdate of every started live
    // component, in creation order; components made meanwhile are behind the walk's end.
    for (std::size_t i = 0; i < frameList_.size(); ++i) {
        // The list is read by index because a hook may create components and make it grow. Such
        // new ones can still be reached by this walk, but started_ is false until their Start
        // phase, so they are passed over. Null entries are places left by RemoveFromLists.
        Component* c = frameList_[i];
        if (c == nullptr || !c->started_ || !c->live_ || c->destroyRequested_) continue;
        switch (phase) {
            case FramePhase::Physics:
                Guard(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
                break;
            case FramePhase::Update:
                Guard(*c, "Update", [c] { c->Update(); });
                break;
            default:
                Guard(*c, "LateUpdate", [c] { c->LateUpdate(); });
                break;
        }
    }
}

// Adds the frame's time to every waiting request and keeps the unfinished ones by moving them to
// the front in their order. With a delay of 0.05 s asked for in frame 10 and frames of 0.02 s, the
// object is destroyed in frame 13, when 0.06 s have passed.
void World::CompleteDelayedDestroys() {
    const std::size_t count = delayedDestroys_.size();
    std::size_t out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Works on a copy, because Destroy runs hooks that may add requests and so move the list's
        // storage.
        DelayedDestroy d = delayedDestroys_[i];
        GameObject* object = d.object.Get();
        // A request ends without effect when its object is already gone or was destroyed some
        // other way.
        if (!object || object->destroyRequested_) continue;
        // The frame of the request does not count, so even a delay of 0 waits for the next frame.
        if (d.beganFrame < frame_) {
            d.elapsed += deltaTime_;
            if (d.elapsed + kTimeTolerance >= d.seconds) {
                Destroy(*object);
                continue;
            }
        }
        delayedDestroys_[out++] = d;
    }
    // Requests added while destroying (none today) sit behind `count`; keep them.
    delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(out),
                           delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::RunSystems(FramePhase phase) {
    // By index: a system installed during the walk (say by a hook it calls) runs from the
    // next frame.
    const std::vector<WorldSystem*>& list = systemsOf(phase);
    for (std::size_t i = 0, n = list.size(); i < n; ++i) list[i]->OnPhase(*this, phase);
}

void World::CompleteDestructions() {
    if (destroyObjects_.empty() && destroyComponents_.empty()) return;
    // Requests made from the steps below complete in the next frame (they go to the lists
    // swapped in here).
    Borrowed<Ref<GameObject>> objectRequests(objectRefScratch_);
    Borrowed<Ref<Component>> componentRequests(componentRefScratch_);
    objectRequests->swap(destroyObjects_);
    componentRequests->swap(destroyComponents_);

    Borrowed<GameObject*> objects(objectScratch_);
    for (const Ref<GameObject>& ref : *objectRequests) {
        // When both a child and its parent were queued, the subtree is collected once: deleting_
        // stops the second visit, whichever of them was queued first.
        if (GameObject* o = ref.Get(); o && !o->deleting_) CollectSubtree(*o, *objects);
    }
    Borrowed<Component*> components(componentScratch_);
    for (const Ref<Component>& ref : *componentRequests) {
        // Objects are collected before this loop so that deleting_ is already set here. A
        // component whose owner is going away is left to the owner's destruction instead of being
        // listed twice.
        if (Component* c = ref.Get(); c && !c->pendingDelete_ && !c->owner_->deleting_) {
            components->push_back(c);
        }
    }
    CompleteDestruction(*objects, *components);
}

void World::CompletePendingLoad() {
    if (!pendingLoad_) return;
    const int index = *pendingLoad_;
    // Cleared before the load, so a LoadScene call made by the scene's builder or creation steps
    // is kept for the next frame.
    pendingLoad_.reset();
    DoLoadScene(index);
}

// --- Systems ---------------------------------------------------------------------------

void World::Install(std::unique_ptr<WorldSystem> system) {
    // Systems run within a phase in the order they were installed. The plain pointers in
    // phaseSystems_ stay valid when the owner is moved below, since the system itself does not
    // move.
    const WorldSystem& installed = *system;
    const PhaseSet phases = installed.phases();
    if (!phases.Within(kSystemPhases)) {
        SystemMisuse(typeid(installed), "declares a phase in which systems cannot run");
    }
    for (int p = 0; p < kFramePhaseCount; ++p) {
        if (phases.Has(static_cast<FramePhase>(p))) phaseSystems_[p].push_back(system.get());
    }
    systems_.push_back(std::move(system));
}

// Does not return: it prints the system's readable type name and ends the program.
void World::SystemMisuse(std::type_index type, const char* what) {
    std::fprintf(stderr, "engine: the system %s %s\n", TypeNameOf(type).c_str(), what);
    std::abort();
}

// --- Input -----------------------------------------------------------------------------

void World::FeedPointer(bool pressed, glm::vec2 realPixels) {
    // Only the latest feed before SamplePointer counts, since each call replaces the one before.
    feedPressed_ = pressed;
    feedPosition_ = realPixels;
}

void World::SetScreenSize(int width, int height) {
    // At least 1 in each direction, because a window reported with a width of 0 would make this
    // scale and the one in ToLogical divide by zero.
    realScreen_ = {std::max(width, 1), std::max(height, 1)};
    const float scale = kLogicalScreenWidth / static_cast<float>(realScreen_.x);
    // The logical width is fixed and the height follows the window's shape. For 1920 by 1080 the
    // logical height is 0.5625 times the logical width.
    logicalScreen_ = {kLogicalScreenWidth, static_cast<float>(realScreen_.y) * scale};
}

glm::vec2 World::ToLogical(glm::vec2 realPixels) const {
    // Both axes use the scale taken from the width, which keeps proportions and agrees with the
    // logical height from SetScreenSize.
    return realPixels * (kLogicalScreenWidth / static_cast<float>(realScreen_.x));
}

// --- Lifecycle plumbing ----------------------------------------------------------------

void World::Register(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    // RunStartSteps compares this with the current frame to hold Start back.
    c.createdFrame_ = frame_;
    // The slot is the component's own index in the list, so RemoveFromLists can clear the entry
    // without a search. Whatever moves entries must update the slots, as Squeeze does.
    c.componentSlot_ = static_cast<std::uint32_t>(components_.size());
    components_.push_back(&c);
    if (c.takesFrameSteps_) {
        c.frameSlot_ = static_cast<std::uint32_t>(frameList_.size());
        frameList_.push_back(&c);
    }
}

void World::AwakeComponent(Component& c) {
    if (c.awoken_ || c.destroyRequested_) return;
    // Set before the hook, so a call that comes back here from inside Awake does not run it twice.
    // UpdateLive ignores a component until this is true, which puts Awake ahead of OnEnable.
    c.awoken_ = true;
    Guard(c, "Awake", [&c] { c.Awake(); });
    UpdateLive(c);
}

// Brings live_ into line with the component's own switch and its object's state, and runs one hook
// per change. Calls that change nothing return early, so callers may call it freely after any
// change.
void World::UpdateLive(Component& c) {
    if (c.destroyRequested_ || !c.awoken_) return;
    const bool should = c.enabled_ && c.owner_->activeInHierarchy_;
    if (should == c.live_) return;
    // Set before the hook runs, so a nested call from the hook compares against the new state and
    // not the old one.
    c.live_ = should;
    if (should) {
        if (!c.started_) pendingStart_.push_back(&c);
        Guard(c, "OnEnable", [&c] { c.OnEnable(); });
    } else {
        Guard(c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

void World::OnHierarchyChanged(GameObject& object, bool nowActive) {
    // Templates are in a scene that is not live and kept copies have no scene, so switching them
    // runs no hooks.
    if (!object.scene_ || !object.scene_->live_) return;
    auto& list = object.components_;
    // Read by index and with the size checked each time, since a hook may attach components to
    // this object.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A step that switched the object back (an OnEnable deactivating its own object) ran
        // the steps of the new state itself; the rest of this pass would contradict it.
        if (object.activeInHierarchy_ != nowActive) return;
        Component& c = *list[i];
        if (!c.registered_ || c.destroyRequested_) continue;
        if (nowActive) {
            if (deferCreation_ > 0) continue;  // the creation pass will see it
            // A component on an object that was inactive from the start gets its Awake here, at
            // the first activation.
            if (!c.awoken_) {
                AwakeComponent(c);
            } else {
                UpdateLive(c);
            }
        } else {
            UpdateLive(c);
            // Deactivating the object stops its components' routines, also those of disabled
            // components. UpdateLive stops none, so the call is made here.
            routines_.StopAllOf(c);
        }
    }
}

// Lists the subtree with each parent ahead of its children. deleting_ doubles as the visited mark,
// so a part collected earlier is not listed again.
void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    if (object.deleting_) return;
    object.deleting_ = true;
    out.push_back(&object);
    for (const auto& child : object.children_) CollectSubtree(*child, out);
}

void World::MarkDestroyed(GameObject& object) {
    // From here on the frame walks and searches pass over the object, though its memory stays
    // valid until the Destruction phase. Flags are set before each hook, so a hook that destroys
    // the same thing again returns at once.
    object.destroyRequested_ = true;
    for (const auto& c : object.components_) {
        if (c->destroyRequested_) continue;
        c->destroyRequested_ = true;
        routines_.StopAllOf(*c);
        Guard(*c, "OnDestroyRequested", [&c] { c->OnDestroyRequested(); });
    }
    for (const auto& child : object.children_) MarkDestroyed(*child);
}

void World::Destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    MarkDestroyed(object);
    // Only the top of the subtree is queued; CollectSubtree finds the rest. Its children are
    // flagged already, so a later Destroy of one of them does nothing.
    destroyObjects_.push_back(Ref<GameObject>(&object));
}

void World::Destroy(GameObject& object, double seconds) {
    if (object.destroyRequested_) return;
    // The object is not flagged yet: it stays active and findable until the delay ends. Several
    // requests for one object may wait together, and the first that is due wins.
    delayedDestroys_.push_back({Ref<GameObject>(&object), frame_, 0.0, seconds});
}

void World::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    routines_.StopAllOf(component);
    Guard(component, "OnDestroyRequested", [&component] { component.OnDestroyRequested(); });
    destroyComponents_.push_back(Ref<Component>(&component));
}

// Runs the last hooks, takes the components out of the world's lists and then deletes or keeps the
// objects. The order matters: hooks need every object whole, and the lists must not hold pointers
// to freed components.
void World::CompleteDestruction(std::vector<GameObject*>& objects,
                                std::vector<Component*>& components) {
    // Every component going away: those of the collected objects, then single ones.
    Borrowed<Component*> allScratch(componentScratch_);
    std::vector<Component*>& all = *allScratch;
    for (GameObject* o : objects) {
        // Covers children that were added under the object after it was marked destroyed.
        o->destroyRequested_ = true;
        for (const auto& c : o->components_) all.push_back(c.get());
    }
    all.insert(all.end(), components.begin(), components.end());

    RetireComponents(all);
    RemoveFromLists(all);

    // Pick the tops of the collected subtrees before deleting any: deleting a parent deletes
    // its children, which come after it in `objects`.
    Borrowed<GameObject*> tops(objectScratch_);
    for (GameObject* o : objects) {
        if (!(o->parent_ && o->parent_->deleting_)) tops->push_back(o);  // else goes with it
    }
    // Single components go while their owners still exist. Their owners are not among the
    // collected objects, as CompleteDestructions leaves such components out.
    for (Component* c : components) {
        auto& list = c->owner_->components_;
        auto it =
            std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
        if (it != list.end()) list.erase(it);
    }
    for (GameObject* o : *tops) {
        auto& siblings = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [o](const auto& p) { return p.get() == o; });
        if (it == siblings.end()) continue;
        // The object leaves its owner's list before it is deleted, so the list never holds a
        // half-destroyed entry. If it is not kept, it is deleted at the end of this pass of the
        // loop.
        std::unique_ptr<GameObject> gone = std::move(*it);
        siblings.erase(it);
        if (CanKeep(*gone)) {
            // Kept for the next copy of its template; its handles go empty now, as a
            // deleted object's would.
            RetireTree(*gone);
            // Without a scene or a parent, a kept copy is out of reach of searches and hierarchy
            // changes until RefillTree gives it both again.
            gone->parent_ = nullptr;
            gone->scene_ = nullptr;
            KeptCopiesOf(gone->copyOf_, true)->copies.push_back(std::move(gone));
        }
    }
}

// --- Recycled template copies ------------------------------------------------------------

World::KeptCopies* World::KeptCopiesOf(HandleId original, bool create) {
    // Finds the entry for a template and clears out entries of deleted templates on the way. The
    // result may be null when create is false, and it must not be held across a change to
    // keptCopies_.
    KeptCopies* found = nullptr;
    for (std::size_t i = 0; i < keptCopies_.size();) {
        // Copies of a template that is gone are of no more use.
        if (!detail::HandleTable::Resolve(keptCopies_[i].original)) {
            keptCopies_.erase(keptCopies_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (keptCopies_[i].original == original) found = &keptCopies_[i];
        ++i;
    }
    if (!found && create) found = &keptCopies_.emplace_back(KeptCopies{original, {}});
    return found;
}

std::size_t World::keptCopyCount() const {
    std::size_t n = 0;
    // Copies whose template is gone are counted until the next KeptCopiesOf call sweeps them out.
    for (const KeptCopies& k : keptCopies_) n += k.copies.size();
    return n;
}

// A copy is worth keeping if its template still exists, the tree still matches it and there is
// room. With a limit of 2, the third copy destroyed while two are kept is deleted.
bool World::CanKeep(const GameObject& top) const {
    if (keptCopiesPerTemplate == 0) return false;
    const auto* original =
        static_cast<const GameObject*>(detail::HandleTable::Resolve(top.copyOf_));
    if (!original || !IsTemplate(*original) || !SameShape(top, *original)) return false;
    for (const KeptCopies& k : keptCopies_) {
        if (k.original == top.copyOf_) return k.copies.size() < keptCopiesPerTemplate;
    }
    // No entry for this template yet means nothing is kept, and the limit is at least 1 here.
    return true;
}

// Compares the trees pair by pair, passing over template components that cannot be cloned. A
// template with A, B and C, where B has no clone_, matches a copy with A and C. A component or
// child added to or removed from either side makes the answer false. RefillTree walks the same
// pairs without checks, so the two must skip by the same rule.
bool World::SameShape(const GameObject& copy, const GameObject& original) {
    // The components a copy of `original` would get, each refillable, and no physics below.
    if (copy.physicsNode_) return false;
    std::size_t k = 0;
    for (const auto& c : original.components_) {
        if (c->pendingDelete_ || !c->clone_) continue;
        if (k == copy.components_.size()) return false;
        const Component& mine = *copy.components_[k++];
        if (mine.clone_ != c->clone_ || mine.refill_ == nullptr) return false;
    }
    if (k != copy.components_.size() || copy.children_.size() != original.children_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < copy.children_.size(); ++i) {
        if (!SameShape(*copy.children_[i], *original.children_[i])) return false;
    }
    return true;
}

// Cuts the whole tree off from its old handles while its memory lives on, so code that held a Ref
// to the destroyed copy cannot reach the object that is later made from it.
void World::RetireTree(GameObject& object) {
    object.RetireIdentity();
    for (const auto& c : object.components_) c->RetireIdentity();
    for (const auto& child : object.children_) RetireTree(*child);
}

std::unique_ptr<GameObject> World::TakeKeptCopy(const GameObject& original) {
    if (!IsTemplate(original)) return nullptr;
    KeptCopies* kept = KeptCopiesOf(original.Id(), false);
    while (kept && !kept->copies.empty()) {
        // Takes the most recently kept copy. One that no longer matches is deleted as the loop
        // goes on to the next.
        std::unique_ptr<GameObject> copy = std::move(kept->copies.back());
        kept->copies.pop_back();
        if (SameShape(*copy, original)) return copy;  // else the template changed since
    }
    return nullptr;
}

// Turns a kept tree into a fresh copy in place. It must set up everything that NewObject,
// CloneTree and Attach would for a new one, so a field added there needs a line here too.
// SameShape must have accepted the pair, because components and children are matched by position
// alone.
void World::RefillTree(GameObject& copy, const GameObject& original, GameObject* parent,
                       Scene& scene, RefRemapper& remap, std::vector<GameObject*>& created) {
    // What NewObject and CloneTree do for a new copy, on the kept one.
    copy.TakeNewIdentity();
    copy.scene_ = &scene;
    copy.parent_ = parent;
    copy.order_ = nextObjectOrder_++;
    copy.activeSelf_ = original.activeSelf_;
    copy.activeInHierarchy_ =
        copy.activeSelf_ && scene.live_ && (parent ? parent->activeInHierarchy_ : true);
    copy.destroyRequested_ = false;
    copy.deleting_ = false;
    // Cleared on every object of the tree; InstantiateImpl sets it again on the root alone.
    copy.copyOf_ = {};
    copy.name_ = original.name_;
    copy.tag_ = original.tag_;
    copy.persistent_ = original.persistent_;
    copy.transform_.SetLocalPosition(original.transform_.localPosition());
    copy.transform_.SetLocalRotation(original.transform_.localRotation());
    copy.transform_.SetLocalScale(original.transform_.localScale());
    if (building_ && &scene == building_) buildOrder_.push_back(&copy);
    // Every original is paired with its copy, so that RemapCopies can turn references inside the
    // template into references inside this copy.
    remap.Add(original.Id(), copy.Id());
    created.push_back(&copy);
    std::size_t k = 0;
    for (const auto& c : original.components_) {
        if (c->pendingDelete_ || !c->clone_) continue;
        Component& mine = *copy.components_[k++];
        mine.refill_(mine, *c);
        mine.TakeNewIdentity();
        mine.createdFrame_ = 0;
        // Register returns early for a component already marked as registered, so this must be
        // reset first. The other flags have to be false for Awake, OnEnable and Start to run
        // again.
        mine.registered_ = false;
        mine.awoken_ = false;
        mine.live_ = false;
        mine.started_ = false;
        mine.destroyRequested_ = false;
        mine.pendingDelete_ = false;
        remap.Add(c->Id(), mine.Id());
        if (scene.live_) Register(mine);
    }
    for (std::size_t i = 0; i < copy.children_.size(); ++i) {
        RefillTree(*copy.children_[i], *original.children_[i], &copy, scene, remap, created);
    }
}

namespace {
// Squeezes the nulls out of a component list, keeping the order, and renumbers the places.
void Squeeze(std::vector<Component*>& list, std::uint32_t Component::*slot) {
    // For A, null, B, null the result is A, B with slots 0 and 1. Entries move only towards the
    // front, so none is overwritten before it is read.
    std::size_t out = 0;
    for (Component* c : list) {
        if (c == nullptr) continue;
        c->*slot = static_cast<std::uint32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
}
}  // namespace

// All OnDisable hooks run before the first OnDestroy, so a hook can still use other components
// that are going away with it.
void World::RetireComponents(const std::vector<Component*>& all) {
    // Disable steps first while every handle is valid, then destroy steps; deletion follows.
    for (Component* c : all) {
        c->destroyRequested_ = true;
        if (c->live_) {
            c->live_ = false;
            Guard(*c, "OnDisable", [c] { c->OnDisable(); });
        }
    }
    for (Component* c : all) {
        // A component that never had Awake gets no OnDestroy either, so the two hooks come in
        // pairs.
        if (c->awoken_) Guard(*c, "OnDestroy", [c] { c->OnDestroy(); });
        c->pendingDelete_ = true;
    }
}

// Clears the entries in place and leaves holes, so the other slots stay right and removal costs no
// shifting. pendingDelete_ must be set on the components beforehand, because the clean-up of
// pendingStart_ goes by it.
void World::RemoveFromLists(const std::vector<Component*>& gone) {
    for (Component* c : gone) {
        // A component that was never registered, or was removed before, has no slot and is passed
        // over.
        if (c->componentSlot_ != Component::kNoSlot) {
            components_[c->componentSlot_] = nullptr;
            c->componentSlot_ = Component::kNoSlot;
            ++componentHoles_;
        }
        if (c->frameSlot_ != Component::kNoSlot) {
            frameList_[c->frameSlot_] = nullptr;
            c->frameSlot_ = Component::kNoSlot;
            ++frameHoles_;
        }
    }
    // Closing the holes waits until they are more than half of the list: with 10 entries, 5 holes
    // stay and a sixth brings the squeeze. The cost is thus spread over many removals.
    if (componentHoles_ * 2 > components_.size()) {
        Squeeze(components_, &Component::componentSlot_);
        componentHoles_ = 0;
    }
    if (frameHoles_ * 2 > frameList_.size()) {
        Squeeze(frameList_, &Component::frameSlot_);
        frameHoles_ = 0;
    }
    if (gone.empty()) return;
    auto deleting = [](Component* c) { return c->pendingDelete_; };
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), deleting),
                        pendingStart_.end());
}

void World::RunCreationSteps(const std::vector<GameObject*>& objects) {
    // Objects may be destroyed by an earlier object's steps; look each up by handle.
    Borrowed<Ref<GameObject>> refs(objectRefScratch_);
    refs->assign(objects.begin(), objects.end());
    for (const Ref<GameObject>& ref : *refs) {
        GameObject* o = ref.Get();
        if (!o || o->destroyRequested_ || !o->activeInHierarchy_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            // An Awake or OnEnable may deactivate the object. Its remaining components are then
            // left for OnHierarchyChanged, which wakes them at the next activation.
            if (!o->activeInHierarchy_) break;
            AwakeComponent(*o->components_[i]);
        }
    }
}

bool World::IsFindable(const Component& c) const {
    const GameObject* o = c.owner_;
    // enabled_ plays no part, so a disabled component on an active object can still be found.
    return !c.destroyRequested_ && o->activeInHierarchy_ && !o->destroyRequested_;
}

bool World::IsFindable(const GameObject& o) const {
    return o.activeInHierarchy_ && !o.destroyRequested_;
}

void World::LogHookException(const Handled& who, const char* hook, const char* what) {
    Log::Error("engine",
               std::string("Exception in ") + hook + " of " + who.Describe() + ": " + what);
}

// --- Objects ---------------------------------------------------------------------------

GameObject& World::NewObject(std::string name, GameObject* parent, Scene& scene, bool activeSelf) {
    // Ownership passes to the parent or the scene's root list below. The object itself stays at
    // its address when those lists grow, so the returned reference holds until it is destroyed.
    std::unique_ptr<GameObject> object(new GameObject(this, std::move(name)));
    GameObject& ref = *object;
    ref.scene_ = &scene;
    ref.parent_ = parent;
    // The number rises with each object made, and RefillTree draws from the same counter, so a
    // recycled copy counts as newly made.
    ref.order_ = nextObjectOrder_++;
    ref.activeSelf_ = activeSelf;
    ref.activeInHierarchy_ =
        activeSelf && scene.live_ && (parent ? parent->activeInHierarchy_ : true);
    if (parent) {
        parent->children_.push_back(std::move(object));
    } else {
        scene.roots_.push_back(std::move(object));
    }
    // Recorded in creation order for DoLoadScene, which runs the creation steps once the whole
    // scene is built.
    if (building_ && &scene == building_) buildOrder_.push_back(&ref);
    return ref;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    // The parent's scene comes first, so that a tree never spans two scenes; then the scene under
    // construction, then the active one.
    Scene& scene = parent ? *parent->scene_ : (building_ ? *building_ : activeScene());
    return NewObject(std::move(name), parent, scene);
}

GameObject& World::CreateTemplate(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent, *templates_);
}

GameObject& World::CreateTemplate(const GameObject& original, GameObject* parent) {
    if (parent && !IsTemplate(*parent)) {
        Log::Error("engine", "A template copy cannot go under " + parent->Describe() +
                                 ", which is not a template");
        // A wrong parent is reported, and the copy is still made, as a template without a parent.
        parent = nullptr;
    }
    RefRemapper remap;
    std::vector<GameObject*> created;
    GameObject& root = CloneTree(original, parent, *templates_, remap, created);
    RemapCopies(created, remap);
    return root;
}

bool World::IsTemplate(const GameObject& object) const {
    return object.scene_ == templates_.get();
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject& World::Instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

GameObject& World::InstantiateImpl(const GameObject& original, GameObject* parent,
                                   const glm::vec3* position, const glm::quat* rotation) {
    Scene& scene = parent ? *parent->scene_ : (building_ ? *building_ : activeScene());
    Borrowed<GameObject*> created(objectScratch_);
    // While this is above zero, activation wakes nothing. Awake must not see a tree that is half
    // copied or whose references still point into the original.
    ++deferCreation_;
    GameObject* root = nullptr;
    {
        // The world's remapper, unless a copy is being made inside another one's remapping.
        RefRemapper local;
        const bool shared = !remapInUse_;
        RefRemapper& remap = shared ? remapScratch_ : local;
        struct Release {
            World& w;
            RefRemapper& remap;
            bool shared;
            // Runs on every way out of the block, also when a clone step throws, so the shared
            // remapper is empty and free for the next copy.
            ~Release() {
                remap.Clear();
                if (shared) w.remapInUse_ = false;
            }
        } release{*this, remap, shared};
        remapInUse_ = true;
        if (std::unique_ptr<GameObject> kept = TakeKeptCopy(original)) {
            root = kept.get();
            (parent ? parent->children_ : scene.roots_).push_back(std::move(kept));
            RefillTree(*root, original, parent, scene, remap, *created);
        } else {
            root = &CloneTree(original, parent, scene, remap, *created);
        }
        // Only the root remembers its template. CompleteDestruction looks at the root to decide
        // whether the whole copy can be kept.
        if (IsTemplate(original)) root->copyOf_ = original.Id();
        RemapCopies(*created, remap);
    }
    // Placed before the creation steps, so Awake already sees the final position and rotation.
    if (position) root->transform_.SetPosition(*position);
    if (rotation) root->transform_.SetRotation(*rotation);
    --deferCreation_;
    // A copy made for the scene being built is in buildOrder_, and DoLoadScene runs its steps.
    // Inside another copy the count is still above zero, so nothing is run from here.
    if (!(building_ && &scene == building_) && deferCreation_ == 0) RunCreationSteps(*created);
    return *root;
}

// Must run after the whole tree is copied: a component may refer to an object that comes later in
// the tree, which has no entry in the map until then.
void World::RemapCopies(const std::vector<GameObject*>& created, RefRemapper& remap) {
    for (GameObject* o : created) {
        for (const auto& c : o->components_) {
            detail::VisitRegisteredRefs(*c, remap);
            c->VisitRefs(remap);
        }
    }
}

GameObject& World::CloneTree(const GameObject& original, GameObject* parent, Scene& scene,
                             RefRemapper& remap, std::vector<GameObject*>& created) {
    GameObject& copy = NewObject(original.name_, parent, scene, original.activeSelf_);
    copy.components_.reserve(original.components_.size());
    copy.children_.reserve(original.children_.size());
    copy.tag_ = original.tag_;
    copy.persistent_ = original.persistent_;
    copy.transform_.SetLocalPosition(original.transform_.localPosition());
    copy.transform_.SetLocalRotation(original.transform_.localRotation());
    copy.transform_.SetLocalScale(original.transform_.localScale());
    remap.Add(original.Id(), copy.Id());
    created.push_back(&copy);
    for (const auto& c : original.components_) {
        // Components without a clone function, and those about to be deleted, are left out of the
        // copy. SameShape and RefillTree rely on this same rule.
        if (c->pendingDelete_ || !c->clone_) continue;
        std::unique_ptr<Component> clone = c->clone_(*c);
        // The copy gets both functions so that it can itself be cloned, and so that SameShape can
        // recognise it and RefillTree reuse it.
        clone->clone_ = c->clone_;
        clone->refill_ = c->refill_;
        remap.Add(c->Id(), clone->Id());
        copy.Attach(std::move(clone));
    }
    for (std::size_t i = 0; i < original.children_.size(); ++i) {
        CloneTree(*original.children_[i], &copy, scene, remap, created);
    }
    return copy;
}

// Returns the first match, or null. Each object is tried before its children, the loaded scenes
// come before the persistent one, and templates are not searched.
GameObject* World::FindObject(const std::function<bool(const GameObject&)>& match) const {
    GameObject* found = nullptr;
    auto visit = [&](auto&& self, GameObject& o) -> bool {
        if (!IsFindable(o)) return false;  // an inactive parent hides its children
        if (match(o)) {
            found = &o;
            return true;
        }
        for (const auto& child : o.children_) {
            if (self(self, *child)) return true;
        }
        return false;
    };
    for (const auto& scene : scenes_) {
        for (const auto& root : scene->roots_) {
            if (visit(visit, *root)) return found;
        }
    }
    for (const auto& root : persistentScene_->roots_) {
        if (visit(visit, *root)) return found;
    }
    return nullptr;
}

GameObject* World::FindByName(const std::string& name) const {
    return FindObject([&name](const GameObject& o) { return o.name_ == name; });
}

GameObject* World::FindWithTag(const std::string& tag) const {
    return FindObject([&tag](const GameObject& o) { return o.tag_ == tag; });
}

// --- Assets ----------------------------------------------------------------------------

void World::AddAsset(const std::string& path, std::unique_ptr<Asset> asset) {
    asset->path_ = path;
    const auto slash = path.rfind('/');
    // The name is what follows the last slash: "textures/crate.png" gives "crate.png", and a path
    // without a slash is its own name.
    asset->name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    // For a path used twice, the lookup keeps the first asset. The second is still owned by
    // assets_ below, so it lives as long as the world's other assets.
    if (assetsByPath_.count(path)) {
        Log::Error("engine", "An asset is already loaded under \"" + path + "\"");
    } else {
        assetsByPath_[path] = asset.get();
    }
    assets_.push_back(std::move(asset));
}

// --- Scenes ----------------------------------------------------------------------------

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    // Registering an index again replaces its earlier name and builder.
    sceneTable_[buildIndex] = {std::move(name), std::move(builder)};
}

bool World::HasScene(int buildIndex) const {
    return sceneTable_.count(buildIndex) > 0;
}

bool World::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("engine", "No scene with build index " + std::to_string(buildIndex));
        return false;
    }
    // The load itself waits for the SceneLoad phase. Several requests in one frame overwrite each
    // other and the last one is carried out.
    pendingLoad_ = buildIndex;
    return true;
}

bool World::LoadSceneNow(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("engine", "No scene with build index " + std::to_string(buildIndex));
        return false;
    }
    // May be called outside Step, so the world is made current here for the hooks and the builder.
    // A request left by LoadScene is not touched and still runs at its own time.
    Scope current(*this);
    DoLoadScene(buildIndex);
    return true;
}

// Removes everything in a scene at once, without queues and without keeping template copies for
// reuse.
void World::UnloadScene(Scene& scene) {
    // The disable and destroy steps may create objects in this very scene (an effect left
    // behind by a breaking crate); they go with it, so go round again until a pass finds
    // nothing new, at any depth of the tree.
    auto collect = [](auto&& self, GameObject& o, std::vector<GameObject*>& out) -> void {
        if (!o.deleting_) {
            o.deleting_ = true;
            out.push_back(&o);
        }
        // Goes on into children of objects already marked, unlike CollectSubtree, because a hook
        // may have put a new child under one of them.
        for (const auto& child : o.children_) self(self, *child, out);
    };
    std::vector<Component*> removed;
    for (;;) {
        std::vector<GameObject*> objects;
        for (const auto& root : scene.roots_) collect(collect, *root, objects);
        if (objects.empty()) break;
        std::vector<Component*> all;
        for (GameObject* o : objects) {
            o->destroyRequested_ = true;
            for (const auto& c : o->components_) {
                // Components destroyed earlier had their routines stopped when they were flagged.
                if (!c->destroyRequested_) routines_.StopAllOf(*c);
                all.push_back(c.get());
            }
        }
        RetireComponents(all);
        removed.insert(removed.end(), all.begin(), all.end());
    }
    // Waits until all rounds are over, and must come before the roots are cleared, since that
    // frees the components the lists point to.
    RemoveFromLists(removed);
    scene.roots_.clear();  // every handle goes empty together
}

void World::DoLoadScene(int buildIndex) {
    const SceneEntry& entry = sceneTable_.at(buildIndex);
    // The old scenes' disable and destroy hooks finish before the new scene exists. Persistent
    // objects are left as they are.
    for (auto& scene : scenes_) UnloadScene(*scene);
    scenes_.clear();

    auto scene = std::make_unique<Scene>();
    scene->name_ = entry.name;
    scene->buildIndex_ = buildIndex;
    Scene& built = *scene;
    scenes_.push_back(std::move(scene));

    // From here CreateObject and Instantiate without a parent put objects into this scene, and
    // they are noted in buildOrder_. The raised deferCreation_ holds back their creation steps.
    building_ = &built;
    buildOrder_.clear();
    ++deferCreation_;
    try {
        entry.builder(*this);
    } catch (const std::exception& e) {
        // A failing builder does not undo the load: the objects made before the exception stay and
        // go through the steps below.
        Log::Error("engine", "Building scene \"" + entry.name + "\" failed: " + e.what());
    }
    --deferCreation_;
    building_ = nullptr;
    std::vector<GameObject*> order;
    // Takes the list away from the world, so creation steps run below cannot change it while it is
    // being walked.
    order.swap(buildOrder_);

    // Persistent roots are created on the scene's first load only and then move out of it.
    std::vector<GameObject*> skipped;
    for (std::size_t i = 0; i < built.roots_.size();) {
        GameObject& root = *built.roots_[i];
        if (!root.persistent_) {
            ++i;
            continue;
        }
        // The index is part of the key, so roots with the same name in two scenes count apart:
        // "Music" in scene 3 has the key "3/Music". A second persistent root of that name in the
        // same scene is treated as already created.
        const std::string key = std::to_string(buildIndex) + "/" + root.name_;
        if (persistentCreated_.count(key)) {
            CollectSubtree(root, skipped);
            ++i;
            continue;
        }
        persistentCreated_.insert(key);
        std::unique_ptr<GameObject> moved = std::move(built.roots_[i]);
        // The next root moves into place i, so i is not advanced here.
        built.roots_.erase(built.roots_.begin() + static_cast<std::ptrdiff_t>(i));
        MoveToScene(*moved, persistentScene_.get());
        persistentScene_->roots_.push_back(std::move(moved));
    }
    if (!skipped.empty()) {
        std::vector<Component*> gone;
        for (GameObject* o : skipped) {
            for (const auto& c : o->components_) {
                // These components never had Awake, so they leave without OnDisable or OnDestroy.
                // The flag is set by hand because RemoveFromLists needs it and RetireComponents is
                // not used.
                c->pendingDelete_ = true;
                gone.push_back(c.get());
            }
        }
        RemoveFromLists(gone);
        // The skipped objects must leave the order before the roots are erased, since the test
        // reads a flag in the objects that the erase deletes.
        order.erase(
            std::remove_if(order.begin(), order.end(), [](GameObject* o) { return o->deleting_; }),
            order.end());
        auto& roots = built.roots_;
        roots.erase(
            std::remove_if(roots.begin(), roots.end(), [](const auto& o) { return o->deleting_; }),
            roots.end());
    }
    // Runs in creation order with the whole scene in place, so an Awake can find objects that were
    // built after its own. Persistent roots just moved out are still in the list and get their
    // steps here too.
    RunCreationSteps(order);
}

}  // namespace engine
