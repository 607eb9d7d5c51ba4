#pragma once
// The world: loaded scenes, data assets, time, input and the frame loop.
//
// One frame (World::Step) runs these phases, in this order. Systems (WorldSystem) run only in
// the phases they declared when they were installed, in the order they were installed;
// InstallEngineSystems (engine/engine.h) installs the engine's in one place, and the game's
// start-up adds the renderer. What runs in each phase of the game:
//    1 Input        the pointer and screen are sampled; then UISystem lays out and delivers
//                   the frame's press/release events to the controls under the pointer
//    2 Start        first-frame steps of components created before this frame, creation order
//    3 Physics      fixed steps from an accumulator (at most 8 per frame): in each, FixedUpdate
//                   (creation order), then PhysicsSystem's step: the simulation, then that
//                   step's contact events
//    4 Update       per-frame steps, creation order
//    5 Routines     next-frame and seconds waits resume, in the order they began waiting;
//                   delayed destructions come due
//    6 Tweens       TweenSystem: tweens advance, values are applied, then completions run
//    7 Animation    AnimationSystem: controllers evaluate, then position constraints apply
//    8 LateUpdate   late per-frame steps, creation order
//    9 Cameras and particles
//                   UISystem lays out again (elements moved this frame), CameraSystem: virtual
//                   cameras follow, brains blend, fades test; ParticleWorld simulates
//   10 Render       RenderSystem draws through its renderer (none headless)
//   11 Destruction  requested destructions complete: disable and destroy steps, handles empty
//   12 End of frame end-of-frame waits resume, in the order they began waiting
//   13 Scene load   a requested scene load completes
//
// Systems may run in the phases that have no component steps of their own: Input (after the
// pointer is sampled), Physics (OnFixedStep, after FixedUpdate), Tweens, Animation, Cameras
// and particles, Render. The other engine facilities (GraphicsSettings, AudioSystem, the
// designer data's Content) are systems without phases: per-world state the world owns.
//
// Game time is in double-precision seconds. A duration d has elapsed when
// elapsed + kTimeTolerance >= d. Headless frames last exactly 1/60 s.
//
// Pause (SetPaused): while the world is paused game time stands still. A paused frame runs
// only the phases a pause menu needs (RunsWhilePaused): input (so UI controls take presses
// and shortcut keys), start, render, destruction and scene load; physics, update, routines,
// tweens, animation, late update, cameras and particles and the end-of-frame waits are
// skipped, time() does not move and deltaTime() reads 0. The frame's time is taken after the
// input phase, so a pause or resume made by a control in that phase holds for the whole frame.
//
// Creation order: a scene's objects are all created first; then, object by object in the
// order they were created (parents before children), each component's Awake runs, then its
// OnEnable. An object instantiated at run time gets both inside the Instantiate call.
// Lookups by type or name see the active objects of the loaded scenes, including those
// whose Awake has not run yet, and never objects whose destruction was requested.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/keyboard.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/response_list.h"
#include "engine/core/routine.h"
#include "engine/core/scratch.h"

namespace engine {

enum class FramePhase {
    Input,
    Start,
    Physics,
    Update,
    Routines,
    Tweens,
    Animation,
    LateUpdate,
    CamerasAndParticles,
    Render,
    Destruction,
    EndOfFrame,
    SceneLoad,
};
inline constexpr int kFramePhaseCount = 13;
const char* FramePhaseName(FramePhase phase);
/// Whether the phase runs in a paused frame (see World::SetPaused).
[[nodiscard]] bool RunsWhilePaused(FramePhase phase);

/// A set of frame phases.
class PhaseSet {
public:
    constexpr PhaseSet() = default;
    constexpr PhaseSet(std::initializer_list<FramePhase> phases) {
        for (FramePhase p : phases) bits_ |= 1u << static_cast<unsigned>(p);
    }
    [[nodiscard]] constexpr bool Has(FramePhase phase) const {
        return (bits_ >> static_cast<unsigned>(phase)) & 1u;
    }
    [[nodiscard]] constexpr bool Within(PhaseSet other) const {
        return (bits_ & ~other.bits_) == 0;
    }

private:
    std::uint32_t bits_ = 0;
};

/// The phases in which systems may run (see the table above).
inline constexpr PhaseSet kSystemPhases{
    FramePhase::Input,
    FramePhase::Physics,
    FramePhase::Tweens,
    FramePhase::Animation,
    FramePhase::CamerasAndParticles,
    FramePhase::Render,
};

/// An engine facility owned by a world. It declares the phases it runs in when it is made;
/// the world puts it on the list of each of those phases when it is installed
/// (World::AddSystem) and calls it there only, in the order systems were installed.
class WorldSystem {
public:
    /// `phases`: where the system runs, within kSystemPhases; none for a system that only
    /// holds per-world state.
    explicit WorldSystem(PhaseSet phases = {}) : phases_(phases) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    [[nodiscard]] PhaseSet phases() const { return phases_; }
    /// Called in every frame in each declared phase but Physics.
    virtual void OnPhase(World& world, FramePhase phase) {
        (void)world;
        (void)phase;
    }
    /// Called once per fixed physics step when Physics is declared, after the components'
    /// FixedUpdate; `dt` in seconds.
    virtual void OnFixedStep(World& world, double dt) {
        (void)world;
        (void)dt;
    }

private:
    PhaseSet phases_;
};

/// The primary pointer (first touch or left mouse button) in logical pixels: the screen is
/// 1080 wide, its height follows the real aspect ratio, origin bottom-left, y up.
struct PointerState {
    bool down = false;         ///< went down this frame
    bool held = false;         ///< from the frame it went down up to the frame before release
    bool released = false;     ///< released this frame
    glm::vec2 position{0.0f};  ///< kept after release
};

/// A scene: the objects loaded from one scene description.
class Scene {
public:
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int buildIndex() const { return buildIndex_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class World;
    friend class GameObject;
    std::string name_;
    int buildIndex_ = -1;
    bool live_ = true;  // false for the template store: its objects never run
    std::vector<std::unique_ptr<GameObject>> roots_;
};

/// Builds a scene's objects: called during a load with the world in building mode, where
/// new objects go into the new scene and their Awake/OnEnable wait until all exist.
using SceneBuilder = std::function<void(World&)>;

class World {
public:
    static constexpr double kHeadlessFrameTime = 1.0 / 60.0;
    static constexpr int kMaxPhysicsStepsPerFrame = 8;
    static constexpr float kLogicalScreenWidth = 1080.0f;

    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // --- The current world --------------------------------------------------------------

    /// The world whose code runs on this thread now: the one that is stepping (Step),
    /// loading a scene at once (LoadSceneNow), running a hook or callback (everything Guard
    /// runs, so also the creation, enable and destroy steps that Instantiate, SetActive or
    /// Destroy run outside a frame), being torn down, or made current by a Scope; the
    /// innermost when they nest. nullptr outside all of these, and never a destroyed world.
    /// Game code's static entry points resolve through it (T::Instance(), engine::Resources,
    /// engine::Prefs(), Random::Shared(), Tween::..., Audio::..., the log's world sinks), so
    /// two worlds, on one thread or on several, never reach each other's state.
    static World* Current() { return current_; }

    /// Makes `world` current on this thread while alive, then restores the one before: for
    /// code that runs the game outside its frame (a program's start-up and shutdown, a debug
    /// hook, a test's body).
    class Scope {
    public:
        explicit Scope(World& world) : previous_(current_) { current_ = &world; }
        ~Scope() { current_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous_;
    };

    // --- Services -----------------------------------------------------------------------
    // What game code reaches through the static entry points, owned by this world and torn
    // down with it, after its scenes and systems.

    /// The world's preference store: the one installed with SetPrefs, or until then an
    /// in-memory store of the world's own. engine::Prefs() is this of the current world.
    [[nodiscard]] PrefStore& prefs() { return prefs_ ? *prefs_ : ownPrefs_; }
    /// Installs the store the world's game uses (the caller keeps it alive while installed;
    /// nullptr goes back to the world's in-memory store).
    void SetPrefs(PrefStore* store) { prefs_ = store; }
    /// The world's random generator (Random::Shared() of the current world).
    [[nodiscard]] Random& random() { return random_; }
    /// Sinks told of every record logged while this world is current (the trace's).
    [[nodiscard]] LogSinks& log() { return log_; }

    /// Per-world state of the layers above the engine (the analytics queue and its observer,
    /// the observers of channels and levels, the managers' registrations, the stored
    /// record's read state): one object of each type T, default-made on first use and
    /// destroyed with the world, the last made first. EnTT's registry context is the model.
    template <class T>
    T& Context() {
        if (T* found = FindContext<T>()) return *found;
        ContextObject made(new T(), [](void* p) { delete static_cast<T*>(p); });
        T& ref = *static_cast<T*>(made.get());
        context_.push_back({std::type_index(typeid(T)), std::move(made)});
        return ref;
    }
    /// The world's object of type T, or nullptr; never makes one.
    template <class T>
    [[nodiscard]] T* FindContext() const {
        for (const ContextEntry& e : context_) {
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.object.get());
        }
        return nullptr;
    }

    // --- Frame --------------------------------------------------------------------------

    /// Runs one frame of `frameTime` seconds through every phase.
    void Step(double frameTime);
    [[nodiscard]] std::uint64_t frameCount() const { return frame_; }
    [[nodiscard]] FramePhase phase() const { return phase_; }

    // --- Time ---------------------------------------------------------------------------

    /// Seconds of game time since the world began.
    [[nodiscard]] double time() const { return time_; }
    /// The current frame's duration in seconds, as a 32-bit float for game arithmetic.
    [[nodiscard]] float deltaTime() const { return static_cast<float>(deltaTime_); }
    [[nodiscard]] double deltaTimeExact() const { return deltaTime_; }
    /// The duration of this frame as the platform measured it, also in a paused frame and in
    /// the input phase (where deltaTime() still reads 0): for what moves in real time.
    [[nodiscard]] double frameTime() const { return frameTime_; }
    /// The frame rate the platform paces a window to; 60 unless the game asks otherwise.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    [[nodiscard]] int targetFrameRate() const { return targetFrameRate_; }
    /// Seconds per physics step; 0.02 by default.
    void SetFixedDeltaTime(double seconds) { fixedDeltaTime_ = seconds; }
    [[nodiscard]] double fixedDeltaTime() const { return fixedDeltaTime_; }
    /// Physics steps run so far.
    [[nodiscard]] std::uint64_t fixedStepCount() const { return fixedSteps_; }

    // --- Pause and focus ----------------------------------------------------------------

    /// Stops (true) or restarts game time from the next phase on; see the top of this file.
    void SetPaused(bool paused) { paused_ = paused; }
    [[nodiscard]] bool paused() const { return paused_; }
    /// The one entry point for "the player has looked away": the window lost the focus, the
    /// page was hidden. Call it on the game thread, from the platform's event handling, at
    /// any time; in the next input phase the keyboard lets go of every key and onFocusLost is
    /// invoked (a pause menu listens).
    void NotifyFocusLost() { focusLost_ = true; }
    /// Invoked in the input phase after NotifyFocusLost.
    ResponseList<> onFocusLost;

    // --- Input --------------------------------------------------------------------------

    /// Feeds the platform's pointer for the next frame: pressed or not, at a position in
    /// real pixels from the bottom-left. Sampled in the next Input phase.
    void FeedPointer(bool pressed, glm::vec2 realPixels);
    /// Sets the real screen size in pixels; the logical size keeps a width of 1080.
    void SetScreenSize(int width, int height);
    /// The primary pointer as the game reads it. A press captured by a UI control
    /// (CapturePointer) is not reported, from the frame it went down to the frame of its
    /// release: meanwhile the pointer reads as up (no down, held or released), at the
    /// pointer's position.
    [[nodiscard]] const PointerState& pointer() const {
        return pointerCaptured_ ? uncaptured_ : pointer_;
    }
    /// The primary pointer as sampled this frame, captured or not (what the UI delivers).
    [[nodiscard]] const PointerState& rawPointer() const { return pointer_; }
    /// Makes the press that went down this frame the UI's: pointer() stops reporting it until
    /// after its release. Called in the Input phase; at other times, or with no press going
    /// down this frame, it does nothing.
    void CapturePointer();
    /// Whether the current press is captured.
    [[nodiscard]] bool pointerCaptured() const { return pointerCaptured_; }
    /// For a system of the input phase (a keyboard-driven pointer): replaces this frame's
    /// pointer sample, position in logical pixels; went-down and released follow from the last
    /// frame's pointer as for a fed one.
    void OverridePointer(bool pressed, glm::vec2 logicalPosition);
    /// Feeds a key press or release (KeyboardEvent.key names, see keyboard.h); sampled in the
    /// next input phase.
    void FeedKey(std::string_view key, bool down) { keyboard_.Feed(key, down); }
    /// The keyboard as of this frame's input phase.
    [[nodiscard]] const Keyboard& keyboard() const { return keyboard_; }
    [[nodiscard]] Keyboard& keyboard() { return keyboard_; }
    /// Logical screen size (1080 wide).
    [[nodiscard]] glm::vec2 screenSize() const { return logicalScreen_; }
    [[nodiscard]] glm::ivec2 realScreenSize() const { return realScreen_; }
    [[nodiscard]] glm::vec2 ToLogical(glm::vec2 realPixels) const;

    // --- Objects ------------------------------------------------------------------------

    /// Creates an empty, active object in the scene being built or, at run time, in the
    /// active scene (under `parent` when given).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Creates an object in the template store: it never runs, is never found by lookups, and
    /// serves as the original for Instantiate.
    GameObject& CreateTemplate(std::string name, GameObject* parent = nullptr);
    /// Copies `original` into the template store (under `parent`, which must be a template),
    /// remapping handles as Instantiate does; the copy never runs. Templates built from other
    /// templates (the designer-data loader's nested templates) are made this way.
    GameObject& CreateTemplate(const GameObject& original, GameObject* parent = nullptr);
    [[nodiscard]] bool IsTemplate(const GameObject& object) const;

    /// Creates a deep copy of `original` (objects, components, their designer-set state);
    /// handles inside the copy that pointed into the original point into the copy. The copy
    /// gets its Awake and OnEnable steps inside this call.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// The same, placed at a world position and rotation.
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr);

    /// Requests destruction of the object and its children: from now on they get no steps,
    /// routines or contacts and lookups skip them; they stay readable through handles until
    /// this frame's destruction phase (or the next frame's, when requested after it).
    void Destroy(GameObject& object);
    /// Destroys the object once `seconds` of game time have elapsed (counted like a wait),
    /// whether or not it is active then.
    void Destroy(GameObject& object, double seconds);
    void Destroy(Component& component);

    /// Destroyed copies of a template are kept (up to this many per template) and refilled
    /// by the next Instantiate of the same template instead of being made anew, so effects
    /// spawned during play allocate nothing once warm. A refilled copy is indistinguishable
    /// from a new one: new identities (handles to the old copy stay empty), the original's
    /// state, the same creation and enable steps. Only copies whose every component type can
    /// be refilled in place, that follow no physics and whose shape still matches the
    /// template are kept. 0 keeps none.
    std::size_t keptCopiesPerTemplate = 32;
    /// Destroyed copies held for reuse at the moment (all templates).
    [[nodiscard]] std::size_t keptCopyCount() const;

    /// The first component of type T on an active object of the loaded scenes, in creation
    /// order, also before its Awake has run; nullptr if there is none.
    template <class T>
    [[nodiscard]] T* FindObjectOfType() const {
        for (Component* c : components_) {
            if (c == nullptr || !IsFindable(*c)) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    /// The first active object of the loaded scenes with that name, or nullptr.
    [[nodiscard]] GameObject* FindByName(const std::string& name) const;
    /// The first active object of the loaded scenes with that tag, or nullptr.
    [[nodiscard]] GameObject* FindWithTag(const std::string& tag) const;

    // --- Data assets --------------------------------------------------------------------

    /// Creates a data asset owned by the world under `path` (relative to the content folder,
    /// without extension). A second asset under the same path replaces nothing: it fails.
    template <class T, class... A>
    T& CreateAsset(const std::string& path, A&&... args) {
        auto asset = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *asset;
        AddAsset(path, std::move(asset));
        return ref;
    }
    /// The asset loaded under `path`, or nullptr (also when it is not a T).
    template <class T>
    [[nodiscard]] T* FindAsset(const std::string& path) const {
        auto it = assetsByPath_.find(path);
        return it == assetsByPath_.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Asset>>& assets() const { return assets_; }

    // --- Scenes -------------------------------------------------------------------------

    /// Registers how to build the scene of a build index.
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    [[nodiscard]] bool HasScene(int buildIndex) const;
    /// Requests a load of the scene: at the end of this frame the loaded scenes' objects (but
    /// persistent ones) are destroyed and the new scene's objects created; their Start comes
    /// in the next frame. Returns false (and logs) for an unknown index.
    bool LoadScene(int buildIndex);
    /// Loads the scene at once; for start-up, before the first frame.
    bool LoadSceneNow(int buildIndex);
    /// The scene new run-time objects go into.
    [[nodiscard]] Scene& activeScene() { return *scenes_.back(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

    // --- Systems ------------------------------------------------------------------------

    /// Installs a system: the world owns it and runs it in the phases it declares, after the
    /// systems installed before it. Install each at start-up, before the first frame; a
    /// second system of the same type, or one declaring a phase outside kSystemPhases, is a
    /// programmer error and stops the program.
    template <class T, class... A>
    T& AddSystem(A&&... args) {
        if (GetSystem<T>()) SystemMisuse(typeid(T), "is installed twice");
        auto system = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *system;
        Install(std::move(system));
        return ref;
    }
    /// The installed system of type T, or nullptr. Never installs one.
    template <class T>
    [[nodiscard]] T* GetSystem() const {
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }
    /// The installed system of type T; its absence is a programmer error (the start-up did
    /// not install it) and stops the program with a message naming it.
    template <class T>
    [[nodiscard]] T& System() const {
        T* t = GetSystem<T>();
        if (!t) SystemMisuse(typeid(T), "is not installed on this world");
        return *t;
    }
    /// The systems of a phase, in the order they run.
    [[nodiscard]] const std::vector<WorldSystem*>& systemsOf(FramePhase phase) const {
        return phaseSystems_[static_cast<std::size_t>(phase)];
    }

    [[nodiscard]] RoutineScheduler& routines() { return routines_; }

    /// The one listener told of every transform change of this world's objects (the physics
    /// binding); null for none. The listener must outlive the world's objects or unset itself.
    void SetTransformListener(TransformListener* listener) { transformListener_ = listener; }
    [[nodiscard]] TransformListener* transformListener() const { return transformListener_; }

    /// Runs `f`; an exception escaping it is logged as an error naming `who` and `hook`, and
    /// the caller goes on. The boundary for every hook, callback and routine step.
    template <class F>
    void Guard(const Handled& who, const char* hook, F&& f) {
        Scope current(*this);
        try {
            f();
        } catch (const std::exception& e) {
            LogHookException(who, hook, e.what());
        } catch (...) {
            LogHookException(who, hook, "unknown exception");
        }
    }

    /// Nanoseconds spent in each phase of the last frame, when profiling is on.
    bool profilePhases = false;
    [[nodiscard]] const std::array<std::int64_t, kFramePhaseCount>& phaseNanoseconds() const {
        return phaseNs_;
    }

private:
    friend class GameObject;
    friend class Component;

    using ContextObject = std::unique_ptr<void, void (*)(void*)>;
    struct ContextEntry {
        std::type_index type;
        ContextObject object;
    };
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        std::uint64_t beganFrame;
        double elapsed;
        double seconds;
    };

    // The stages of the frame, in order (see Step).
    void SamplePointer();
    void RunStartSteps();
    void RunFixedSteps();
    void RunFrameSteps(FramePhase phase);
    void ResumeRoutines();
    void CompleteDelayedDestroys();
    void RunSystems(FramePhase phase);
    void CompleteDestructions();
    void CompletePendingLoad();

    void Install(std::unique_ptr<WorldSystem> system);
    [[noreturn]] static void SystemMisuse(std::type_index type, const char* what);

    // Lifecycle plumbing.
    void Register(Component& c);
    void AwakeComponent(Component& c);
    void UpdateLive(Component& c);
    void OnHierarchyChanged(GameObject& object, bool nowActive);
    void MarkDestroyed(GameObject& object);
    void CompleteDestruction(std::vector<GameObject*>& objects,
                             std::vector<Component*>& components);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);
    void RunCreationSteps(const std::vector<GameObject*>& objects);
    void DoLoadScene(int buildIndex);
    void AddAsset(const std::string& path, std::unique_ptr<Asset> asset);
    GameObject& NewObject(std::string name, GameObject* parent, Scene& scene,
                          bool activeSelf = true);
    GameObject& InstantiateImpl(const GameObject& original, GameObject* parent,
                                const glm::vec3* position, const glm::quat* rotation);
    void UnloadScene(Scene& scene);
    static void MoveToScene(GameObject& object, Scene* scene);
    [[nodiscard]] GameObject* FindObject(const std::function<bool(const GameObject&)>& match) const;
    /// Runs the disable steps, then the destroy steps, of components about to be deleted, and
    /// marks them pendingDelete_.
    void RetireComponents(const std::vector<Component*>& all);
    /// Takes components going away out of the lists (they have pendingDelete_ set).
    void RemoveFromLists(const std::vector<Component*>& gone);
    GameObject& CloneTree(const GameObject& original, GameObject* parent, Scene& scene,
                          RefRemapper& remap, std::vector<GameObject*>& created);
    // Recycling of template copies (see keptCopiesPerTemplate).
    struct KeptCopies {
        HandleId original;
        std::vector<std::unique_ptr<GameObject>> copies;
    };
    KeptCopies* KeptCopiesOf(HandleId original, bool create);
    [[nodiscard]] bool CanKeep(const GameObject& top) const;
    static bool SameShape(const GameObject& copy, const GameObject& original);
    static void RetireTree(GameObject& object);
    std::unique_ptr<GameObject> TakeKeptCopy(const GameObject& original);
    void RefillTree(GameObject& copy, const GameObject& original, GameObject* parent, Scene& scene,
                    RefRemapper& remap, std::vector<GameObject*>& created);
    static void RemapCopies(const std::vector<GameObject*>& created, RefRemapper& remap);
    [[nodiscard]] bool IsFindable(const Component& c) const;
    [[nodiscard]] bool IsFindable(const GameObject& o) const;
    void LogHookException(const Handled& who, const char* hook, const char* what);

    // Time.
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    double timeCompensation_ = 0.0;
    double deltaTime_ = 0.0;
    double frameTime_ = 0.0;
    double fixedDeltaTime_ = 0.02;
    double accumulator_ = 0.0;
    std::uint64_t fixedSteps_ = 0;
    int targetFrameRate_ = 60;
    FramePhase phase_ = FramePhase::SceneLoad;
    bool paused_ = false;
    bool focusLost_ = false;

    // Input.
    bool feedPressed_ = false;
    glm::vec2 feedPosition_{0.0f};
    bool wasPressed_ = false;
    bool pressedBefore_ = false;  // the pointer of the last frame, for OverridePointer
    PointerState pointer_;
    PointerState uncaptured_;  // what pointer() reads while a press is captured
    bool pointerCaptured_ = false;
    Keyboard keyboard_;
    glm::ivec2 realScreen_{1080, 1920};
    glm::vec2 logicalScreen_{1080.0f, 1920.0f};

    // Objects.
    std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes; the last is active
    std::unique_ptr<Scene> persistentScene_;
    std::unique_ptr<Scene> templates_;
    Scene* building_ = nullptr;
    int deferCreation_ = 0;  // > 0 while a scene is built or a template copied
    std::vector<GameObject*> buildOrder_;
    // Every registered component, and those that take per-frame steps, in creation order. A
    // component that goes leaves a null behind (every walk skips them), so a destruction costs
    // what went, not what is left; the nulls are squeezed out once they are half of a list.
    std::vector<Component*> components_;
    std::vector<Component*> frameList_;
    std::size_t componentHoles_ = 0;
    std::size_t frameHoles_ = 0;
    std::vector<Component*> pendingStart_;  // live components that may still need Start
    std::vector<Component*> startScratch_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    // Working lists of instantiation and destruction, reused so that a frame that makes and
    // destroys objects allocates only the objects themselves.
    ScratchPool<GameObject*> objectScratch_;
    ScratchPool<Component*> componentScratch_;
    ScratchPool<Ref<GameObject>> objectRefScratch_;
    ScratchPool<Ref<Component>> componentRefScratch_;
    RefRemapper remapScratch_;
    bool remapInUse_ = false;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<KeptCopies> keptCopies_;
    std::uint64_t nextObjectOrder_ = 1;

    // Assets.
    std::vector<std::unique_ptr<Asset>> assets_;
    std::map<std::string, Asset*> assetsByPath_;

    // Scenes.
    std::map<int, SceneEntry> sceneTable_;
    std::optional<int> pendingLoad_;
    std::set<std::string> persistentCreated_;  // "<build index>/<object name>"

    std::vector<std::unique_ptr<WorldSystem>> systems_;  // installation order
    std::array<std::vector<WorldSystem*>, kFramePhaseCount> phaseSystems_;
    TransformListener* transformListener_ = nullptr;
    RoutineScheduler routines_;
    std::array<std::int64_t, kFramePhaseCount> phaseNs_{};

    // Services.
    static inline thread_local World* current_ = nullptr;
    MemoryPrefStore ownPrefs_;
    PrefStore* prefs_ = nullptr;
    Random random_;
    LogSinks log_;
    std::vector<ContextEntry> context_;
};

}  // namespace engine
