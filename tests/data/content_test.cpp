// Content: scenes, templates and assets from files, references between them, response-list
// binding, resources, and the exact message of every kind of broken file.

#include <functional>

#include "data_fixture.h"
#include "engine/core/headless.h"
#include "tests/support/engine_world.h"

namespace data_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// --- Scenes --------------------------------------------------------------------------------

using SceneLoad = DataTest;

TEST_F(SceneLoad, CreatesObjectsInFileOrderThenAwakesAndEnablesThemObjectByObject) {
    // The file gives its root no name, so the object is called "Mid" after the file. The journal
    // lines below depend on that.
    File("templates/Mid.json", R"({"components": [{"type": "Recorder", "value": 7}],
                                   "children": [{"name": "MidChild", "components": [{"type": "Recorder"}]}]})");
    // A refers to B, which comes later in the file, and B refers back to A's child. Neither order
    // of creation could satisfy both unless references are set after all objects exist.
    LoadScene(R"({"objects": [
        {"name": "A", "tag": "Player", "position": [1, 2, 3], "scale": [2, 2, 2],
         "rotation": {"euler": [0, 90, 0]},
         "components": [{"type": "Recorder", "value": 1, "target": "B"}],
         "children": [{"name": "A1", "components": [{"type": "Recorder", "value": 2}]}]},
        {"template": "templates/Mid"},
        {"name": "B", "components": [{"type": "Recorder", "value": 3, "target": "A/A1"},
                                     {"type": "LoudRecorder", "value": 4}]}
    ]})");
    EXPECT_THAT(Messages(), IsEmpty());
    // Fields and references are set before the first Awake; forward references included.
    EXPECT_THAT(journal, ElementsAre("Awake A value=1 target=B", "OnEnable A",
                                     "Awake A1 value=2 target=none", "OnEnable A1",
                                     "Awake Mid value=7 target=none", "OnEnable Mid",
                                     "Awake MidChild value=0 target=none", "OnEnable MidChild",
                                     "Awake B value=3 target=A1", "OnEnable B",
                                     "Awake B value=4 target=none", "OnEnable B"));
    GameObject* a = Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a->transform().localScale(), glm::vec3(2, 2, 2));
    // The dot product of two equal unit quaternions is 1. Here the sign counts as well, so a
    // rotation stored as -q would not pass.
    EXPECT_NEAR(glm::dot(a->transform().localRotation(),
                         glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))),
                1.0f, 1e-6f);
    // The scene is named after the last part of "scenes/game", and it is build index 0 as the
    // first entry of the list.
    EXPECT_EQ(world->scenes().front()->name(), "game");
    EXPECT_EQ(world->scenes().front()->buildIndex(), 0);
    EXPECT_EQ(world->FindWithTag("Player"), a);
}

// Two failures with different reporting. A missing build.json comes back only in the Result, while
// a list of the wrong kind also leaves a diagnostic that points at the member.
TEST_F(SceneLoad, RegisteringTheSceneListFailsWithoutOne) {
    engine::Result<void> missing = content->RegisterBuildScenes();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "content/build.json: no such file");
    File("build.json", R"({"scenes": "scenes/game"})");
    engine::Result<void> broken = content->RegisterBuildScenes();
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(), "content/build.json has no usable scene list");
    // One message in all, so the first call with no file recorded nothing. The caller is expected
    // to report the error that the Result holds.
    EXPECT_THAT(Messages(),
                ElementsAre("error: content/build.json: /scenes: expected an array of scene paths, "
                            "got \"scenes/game\""));
    // A failed registration must not leave a scene behind at index 0.
    EXPECT_FALSE(world->HasScene(0));
}

TEST_F(SceneLoad, FilesMayHoldComments) {
    // JSON itself has no comments and nlohmann's parser refuses them unless told otherwise, so
    // both comment styles are tried, one before the document and one within it.
    LoadScene(R"(// the game scene
        {"objects": [ /* one object */ {"name": "A"}]})");
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_NE(Find("A"), nullptr);
}

TEST_F(SceneLoad, InactiveObjectsAndDisabledComponentsWaitUntilSwitchedOn) {
    // Two ways of being off are set side by side: "active": false on an object, which also holds
    // back its children, and "enabled": false on a single component.
    LoadScene(R"({"objects": [
        {"name": "Hidden", "active": false,
         "components": [{"type": "Recorder"}],
         "children": [{"name": "Inner", "components": [{"type": "Recorder"}]}]},
        {"name": "Off", "components": [{"type": "Recorder", "enabled": false}]}
    ]})");
    // A disabled component on an active object still awakes and only its OnEnable waits. Nothing
    // under the inactive object runs at all, not even Awake.
    EXPECT_THAT(journal, ElementsAre("Awake Off value=0 target=none"));
    EXPECT_EQ(world->FindByName("Hidden"), nullptr) << "lookups skip inactive objects";
    EXPECT_FALSE(Obj("Hidden/Inner").activeInHierarchy());

    // Cleared so that the next check sees only what the two switches cause.
    journal.clear();
    Obj("Hidden").SetActive(true);
    Comp<Recorder>("Off").SetEnabled(true);
    // Switching on the object runs what loading held back, first for the parent and then for the
    // child. Off gets OnEnable alone, because its Awake ran during the load and must not run
    // twice.
    EXPECT_THAT(journal,
                ElementsAre("Awake Hidden value=0 target=none", "OnEnable Hidden",
                            "Awake Inner value=0 target=none", "OnEnable Inner", "OnEnable Off"));
}

TEST_F(SceneLoad, PersistentObjectsAreCreatedOnceAndSurviveLaterLoads) {
    LoadScene(R"({"objects": [
        {"name": "Keeper", "persistent": true, "components": [{"type": "Recorder"}]},
        {"name": "Temp", "components": [{"type": "Recorder"}]}
    ]})");
    GameObject* keeper = Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // A Ref tells when its object is gone. The scene load destroys Temp, so a plain pointer to it
    // would dangle by the time of the checks.
    Ref<GameObject> keeperRef(keeper);
    Ref<GameObject> tempRef(Find("Temp"));
    journal.clear();

    engine::HeadlessDriver driver(*world);
    // Loads the same scene a second time, and a step is run before the results are looked at. The
    // file still lists Keeper, so a plain reload would make a second one.
    ASSERT_TRUE(world->LoadScene(0));
    driver.Step();
    // The old Temp is disabled and destroyed before the new one awakes. Keeper does not appear at
    // all: it is neither destroyed, woken again nor created anew.
    EXPECT_THAT(journal, ElementsAre("OnDisable Temp", "OnDestroy Temp",
                                     "Awake Temp value=0 target=none", "OnEnable Temp"));
    EXPECT_EQ(keeperRef.Get(), keeper) << "the same object lives on";
    EXPECT_FALSE(tempRef) << "the scene's other objects were replaced";
    EXPECT_EQ(world->FindByName("Keeper"), keeper);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SceneLoad, TemplateCopiesTakeTheFilesOverrides) {
    // The file names neither its root nor a position, so the plain copy shows what a copy looks
    // like when the scene overrides nothing: name "Bone", value 1.
    File("templates/Bone.json", R"({"components": [{"type": "Recorder", "value": 1}],
                                    "children": [{"name": "Tip"}]})");
    // Entries under "components" are matched by type against the components the copy already has.
    // The first Recorder entry finds the copied one and changes it. The second finds none left and
    // becomes a new component. "Extra" is added next to the copied "Tip" in the same way.
    LoadScene(R"({"objects": [
        {"template": "templates/Bone"},
        {"template": "templates/Bone", "name": "Big", "position": [0, 1, 0], "tag": "Big",
         "components": [{"type": "Recorder", "value": 9, "target": "Big/Tip"},
                        {"type": "Recorder", "value": 10}],
         "children": [{"name": "Extra"}]}
    ]})");
    EXPECT_THAT(Messages(), IsEmpty());
    GameObject* plain = Find("Bone");
    GameObject* big = Find("Big");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(plain->GetComponent<Recorder>()->value, 1) << "a copy without overrides";
    ASSERT_EQ(big->components().size(), 2u) << "the first entry overrode, the second added";
    // Read by index, because GetComponent returns one component and both here are Recorders. The
    // casts hold because Recorder is the one type that the template and the scene put on this
    // object.
    EXPECT_EQ(static_cast<Recorder*>(big->components()[0].get())->value, 9);
    // "Big/Tip" uses the name the scene gave the copy, not the template's name, and it reaches a
    // child that came from the template.
    EXPECT_EQ(static_cast<Recorder*>(big->components()[0].get())->target.Get(),
              big->FindChild("Tip"));
    EXPECT_EQ(static_cast<Recorder*>(big->components()[1].get())->value, 10);
    EXPECT_EQ(big->transform().localPosition(), glm::vec3(0, 1, 0));
    EXPECT_EQ(big->tag(), "Big");
    EXPECT_NE(big->FindChild("Tip"), nullptr);
    EXPECT_NE(big->FindChild("Extra"), nullptr);
    // The loaded template is shared by every copy, so an override written through to it would
    // change later copies too. Both a field and the list of children are checked, since "Extra"
    // must not end up there either.
    GameObject* original = content->LoadTemplate("templates/Bone").value();
    EXPECT_EQ(original->GetComponent<Recorder>()->value, 1) << "the template is not touched";
    EXPECT_EQ(original->children().size(), 1u);
}

TEST_F(SceneLoad, OverridesReachIntoACopysOwnObjects) {
    // A scene points a copied rig's inner component at one of its own objects.
    File("templates/Dog.json", R"({"name": "Dog", "children": [
        {"name": "Body", "children": [{"name": "Collider",
          "components": [{"type": "Recorder", "value": 1, "target": "Dog/Body"}]}]}]})");
    // Two kinds of path meet here. The override's "path" starts below the copy, so it is
    // "Body/Collider" without "Player". References are looked up from the top of the scene file,
    // so "peer" has to be "Player/Body/Collider" and "Finish" is a plain top-level name.
    LoadScene(R"({"objects": [
        {"name": "Finish"},
        {"template": "templates/Dog", "name": "Player", "overrides": [
          {"path": "Body/Collider", "position": [0, 2, 0], "active": false,
           "components": [{"type": "Recorder", "value": 7, "peer": "Player/Body/Collider"},
                          {"type": "Recorder", "value": 8, "target": "Finish"}],
           "children": [{"name": "Added"}]}]}
    ]})");
    EXPECT_THAT(Messages(), IsEmpty());
    // Reached step by step from the copy's root with FindChild, so the object found is surely the
    // one inside this copy.
    GameObject* collider = Find("Player")->FindChild("Body")->FindChild("Collider");
    ASSERT_EQ(collider->components().size(), 2u) << "the first entry overrode, the second added";
    auto* own = static_cast<Recorder*>(collider->components()[0].get());
    EXPECT_EQ(own->value, 7);
    // The override leaves "target" out, so the template's reference remains, but it now points at
    // the Body of this copy and not at the template's.
    EXPECT_EQ(own->target.Get(), Find("Player")->FindChild("Body")) << "the copy's own reference";
    // The peer is the very component that the entry overrides. It works only if the first Recorder
    // entry changed the copied component and did not add another in front of it.
    EXPECT_EQ(own->peer.Get(), own);
    EXPECT_EQ(static_cast<Recorder*>(collider->components()[1].get())->target.Get(),
              Find("Finish"));
    EXPECT_EQ(collider->transform().localPosition(), glm::vec3(0, 2, 0));
    EXPECT_FALSE(collider->activeSelf());
    EXPECT_NE(collider->FindChild("Added"), nullptr);
    GameObject* original = content->LoadTemplate("templates/Dog").value();
    EXPECT_EQ(original->FindChild("Body")->FindChild("Collider")->GetComponent<Recorder>()->value,
              1)
        << "the template is not touched";
}

TEST_F(SceneLoad, NestedTemplatesAreLoadedOnceAndShared) {
    // Wraps the same `files` object that File() adds to, so files added after the Attach below can
    // be read through it, and each read is counted by path.
    auto counting = std::make_shared<CountingSource>(files);
    engine::World second;                            // a world of its own: one content per world
    Content& c = Content::Attach(second, counting);  // a content over the counting source
    c.SetLogging(false);
    File("templates/Inner.json", R"({"components": [{"type": "Recorder", "value": 5}]})");
    // Inner is wanted five ways in this test: by both children here, by Outer's copy inside
    // Variant twice over, and by the direct load at the end. The count of reads shows whether any
    // of them went back to the file.
    File("templates/Outer.json", R"({"children": [{"template": "templates/Inner", "name": "I1"},
                                                  {"template": "templates/Inner", "name": "I2"}]})");
    File("templates/Variant.json", R"({"template": "templates/Outer", "name": "Variant",
                                       "children": [{"name": "More"}]})");
    engine::Result<GameObject*> outer = c.LoadTemplate("templates/Outer");
    engine::Result<GameObject*> variant = c.LoadTemplate("templates/Variant");
    engine::Result<GameObject*> inner = c.LoadTemplate("templates/Inner");
    ASSERT_TRUE(outer.ok() && variant.ok() && inner.ok());
    EXPECT_THAT(c.diagnostics(), IsEmpty());
    // Asking again gives the same object and not an equal one. References compare by identity, so
    // a second instance would count as a different template.
    EXPECT_EQ(c.LoadTemplate("templates/Outer").value(), outer.value());
    EXPECT_EQ(counting->reads["templates/Inner.json"], 1);
    EXPECT_EQ(counting->reads["templates/Outer.json"], 1);
    // Even a template built from copies of others is itself a template, and its nested copies keep
    // the values that their file set.
    EXPECT_TRUE(second.IsTemplate(*outer.value()));
    ASSERT_EQ(outer.value()->children().size(), 2u);
    EXPECT_EQ(outer.value()->FindChild("I2")->GetComponent<Recorder>()->value, 5);
    // A template whose root is a copy of another: a variant.
    EXPECT_TRUE(second.IsTemplate(*variant.value()));
    EXPECT_EQ(variant.value()->name(), "Variant");
    EXPECT_NE(variant.value()->FindChild("I1"), nullptr);
    EXPECT_NE(variant.value()->FindChild("More"), nullptr);
    // Variant adds "More" to its own copy of Outer. The shared Outer must not gain the child, or
    // every later copy of it would have one.
    EXPECT_EQ(outer.value()->FindChild("More"), nullptr);
    EXPECT_THAT(journal, IsEmpty()) << "templates never run";
}

TEST_F(SceneLoad, ATemplateMayBeReferencedFromItsOwnParts) {
    // The level names its template; the template's component names the level.
    File("data/Level.json", R"({"type": "Settings", "prefab": {"template": "templates/Level"}})");
    File("templates/Level.json",
         R"({"components": [{"type": "Recorder", "settings": {"asset": "data/Level"},
                                                      "target": {"template": "templates/Level"}}]})");
    // Loading runs from the template to its component's settings, on to data/Level, and from its
    // prefab back to the template still being built. That last step has to find the unfinished
    // template and not start over. Such a ring of references is allowed; templates that contain
    // copies of each other are a cycle and an error, as the cases further down show.
    engine::Result<GameObject*> level = content->LoadTemplate("templates/Level");
    ASSERT_TRUE(level.ok());
    EXPECT_THAT(Messages(), IsEmpty());
    Settings* asset = content->Load<Settings>("data/Level").value();
    // Each end is compared with the finished object, which shows that the reference handed out
    // early was to the same object and not to a temporary one.
    EXPECT_EQ(asset->prefab.Get(), level.value());
    EXPECT_EQ(level.value()->GetComponent<Recorder>()->settings.Get(), asset);
    EXPECT_EQ(level.value()->GetComponent<Recorder>()->target.Get(), level.value());
}

TEST_F(SceneLoad, InstantiatingALoadedTemplatePointsItsReferencesIntoTheCopy) {
    // The template points into itself in three ways: at an object, at a component by "path:Type",
    // and from a response entry. All three must be redirected when it is copied.
    File("templates/Dog.json", R"({"name": "Dog",
        "components": [{"type": "Recorder", "target": "Dog/Head", "peer": "Dog/Head:LoudRecorder",
                        "onPing": [{"target": "Dog/Head", "operation": "Recorder.Ping"}]}],
        "children": [{"name": "Head", "components": [{"type": "LoudRecorder"}]}]})");
    // An empty scene, so the only objects in play are the template and the two copies made below.
    LoadScene(R"({"objects": []})");
    GameObject* dog = content->LoadTemplate("templates/Dog").value();
    GameObject& a = world->Instantiate(*dog);
    GameObject& b = world->Instantiate(*dog);
    for (GameObject* copy : {&a, &b}) {
        auto* rec = copy->GetComponent<Recorder>();
        // Compared with the copy's own child. With two copies, a reference left pointing at the
        // template, or at the first copy, fails for at least one of them.
        EXPECT_EQ(rec->target.Get(), copy->FindChild("Head"));
        EXPECT_EQ(rec->peer.Get(), copy->FindChild("Head")->GetComponent<LoudRecorder>());
    }
    // Both copies have a child called "Head", and the journal shows only names. Renaming one of
    // them makes the line tell which copy answered.
    a.FindChild("Head")->SetName("HeadA");
    journal.clear();
    // The entry asks for Recorder.Ping, but Head has only a LoudRecorder. A component of a derived
    // class therefore serves an operation of its base.
    a.GetComponent<Recorder>()->onPing.Invoke();
    EXPECT_THAT(journal, ElementsAre("Ping HeadA"));
    // Copying must leave the original's references alone; redirecting them in place would turn the
    // template's target to one of the copies.
    EXPECT_EQ(dog->GetComponent<Recorder>()->target.Get(), dog->FindChild("Head"));
}

// --- References and response lists ---------------------------------------------------------

using References = DataTest;

TEST_F(References, ReachObjectsComponentsAssetsAndTemplates) {
    // "next" names the asset's own file, so the lookup happens while the asset is still loading
    // and must return the one in progress.
    File("data/S.json", R"({"type": "Settings", "speed": 2.5, "next": {"asset": "data/S"},
                            "prefab": {"template": "templates/Bone"}})");
    File("templates/Bone.json", R"({"components": [{"type": "Recorder"}]})");
    // Collider has a Recorder first and a LoudRecorder second, and both fit a Recorder field. That
    // makes "Player/Collider" and "Player/Collider:LoudRecorder" lead to different components. An
    // explicit null is a proper value for a reference: it leaves the field empty and gives no
    // message.
    LoadScene(R"({"objects": [
        {"name": "Player", "children": [
            {"name": "BackRig"},
            {"name": "Collider", "components": [{"type": "Recorder"}, {"type": "LoudRecorder"}]}]},
        {"name": "Refs", "components": [
            {"type": "Recorder", "target": "Player/BackRig", "peer": "Player/Collider:LoudRecorder",
             "settings": {"asset": "data/S"}},
            {"type": "Recorder", "target": {"template": "templates/Bone"}, "peer": "Player/Collider"},
            {"type": "Recorder", "peer": {"template": "templates/Bone"}, "target": null}]}
    ]})");
    EXPECT_THAT(Messages(), IsEmpty());
    GameObject* refs = Find("Refs");
    auto* first = static_cast<Recorder*>(refs->components()[0].get());
    auto* second = static_cast<Recorder*>(refs->components()[1].get());
    auto* third = static_cast<Recorder*>(refs->components()[2].get());
    GameObject* collider = Find("Player/Collider");
    GameObject* bone = content->LoadTemplate("templates/Bone").value();
    EXPECT_EQ(first->target.Get(), Find("Player/BackRig"));
    EXPECT_EQ(first->peer.Get(), collider->GetComponent<LoudRecorder>()) << "the named type";
    EXPECT_EQ(second->peer.Get(), collider->components()[0].get())
        << "the first of the field's type";
    // A {"template": ...} reference holds the template itself, not a copy of it, so the same
    // pointer comes back from LoadTemplate. A component field can use one too, and then gets the
    // fitting component on the template's root.
    EXPECT_EQ(second->target.Get(), bone);
    EXPECT_EQ(third->peer.Get(), bone->GetComponent<Recorder>());
    EXPECT_FALSE(third->target);
    Settings* s = first->settings.Get();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->next.Get(), s) << "an asset may refer to itself";
    EXPECT_EQ(s->prefab.Get(), bone) << "one shared template";
    EXPECT_EQ(content->Load<Settings>("data/S").value(), s) << "one shared asset";
    // The path is the one used to load the asset, without ".json", and the name is its last part.
    EXPECT_EQ(s->path(), "data/S");
    EXPECT_EQ(s->name(), "S");
}

TEST_F(References, ResponseListsBindTheirEntriesAtLoad) {
    File("data/S.json", R"({"type": "Settings"})");
    // The onPing entries cover the kinds of target and argument: no argument, string, int, enum by
    // name and by number, an object by path, an asset, one named component and a whole object. The
    // first target "Callee" has only a LoudRecorder, so the Recorder operations are reached
    // through the base class.
    LoadScene(R"({"objects": [
        {"name": "Caller", "components": [{"type": "Recorder",
            "onPing": [
                {"target": "Callee", "operation": "Recorder.Ping"},
                {"target": "Callee", "operation": "Recorder.Say", "argument": "fixed"},
                {"target": "Callee", "operation": "Recorder.Count", "argument": 3},
                {"target": "Callee", "operation": "Recorder.SetMood", "argument": "Angry"},
                {"target": "Callee", "operation": "Recorder.SetMood", "argument": 1},
                {"target": "Callee", "operation": "Recorder.Follow", "argument": "Caller"},
                {"target": "Callee", "operation": "LoudRecorder.Ping"},
                {"target": {"asset": "data/S"}, "operation": "Settings.Bump"},
                {"target": "Callee:LoudRecorder", "operation": "Component.SetEnabled", "argument": false},
                {"target": "Hidden", "operation": "GameObject.SetActive", "argument": true},
                {"target": "Sleeper", "operation": "Recorder.SetEnabled", "argument": true}],
            "onSay": [
                {"target": "Callee", "operation": "Recorder.Say"},
                {"target": "Callee", "operation": "Recorder.Say", "argument": "instead"}],
            "onCount": [{"target": "Callee", "operation": "Recorder.Count"}]}]},
        {"name": "Callee", "components": [{"type": "LoudRecorder"}]},
        {"name": "Hidden", "active": false},
        {"name": "Sleeper", "components": [{"type": "Recorder", "enabled": false}]}
    ]})");
    EXPECT_THAT(Messages(), IsEmpty());
    auto* caller = Get<Recorder>("Caller");
    // Drops the Awake and OnEnable lines written by the load, so that only the calls below remain.
    journal.clear();
    caller->onPing.Invoke();
    caller->onSay.Invoke("payload");
    caller->onCount.Invoke(42);
    // The eleven onPing entries run in file order but write nine lines: Settings.Bump and
    // switching on Hidden leave no trace here and are checked below. "Angry" arrives as 5 and the
    // number 1 as Happy. In onSay and onCount an entry without an argument passes on the value
    // given to Invoke, and an entry with one ignores it, so "payload" is followed by "instead".
    EXPECT_THAT(journal,
                ElementsAre("Ping Callee", "Say Callee fixed", "Count Callee 3", "Mood Callee 5",
                            "Mood Callee 1", "Follow Callee Caller", "Ping Callee",
                            "OnDisable Callee", "OnEnable Sleeper", "Say Callee payload",
                            "Say Callee instead", "Count Callee 42"));
    EXPECT_EQ(content->Load<Settings>("data/S").value()->bumps, 1);
    EXPECT_FALSE(Comp<LoudRecorder>("Callee").enabled());
    EXPECT_TRUE(Obj("Hidden").activeInHierarchy());
    EXPECT_EQ(caller->onPing.EntryNames()[0], "Recorder.Ping");
}

TEST_F(References, ABrokenEntryIsDroppedAndTheOthersKeepTheirOrder) {
    // Of the two bad entries in the middle, one names an operation that does not exist and the
    // other an object that does not. Each gives one message.
    LoadScene(R"({"objects": [
        {"name": "Caller", "components": [{"type": "Recorder", "onPing": [
            {"target": "Caller", "operation": "Recorder.Say", "argument": "one"},
            {"target": "Caller", "operation": "Recorder.Nope"},
            {"target": "Nobody", "operation": "Recorder.Ping"},
            {"target": "Caller", "operation": "Recorder.Say", "argument": "two"}]}]}
    ]})");
    EXPECT_EQ(Messages().size(), 2u);
    journal.clear();
    Comp<Recorder>("Caller").onPing.Invoke();
    // The entries on either side still run, in their order, and no empty place is called for the
    // ones taken out.
    EXPECT_THAT(journal, ElementsAre("Say Caller one", "Say Caller two"));
}

// --- Resources -------------------------------------------------------------------------------

using Resources = DataTest;

TEST_F(Resources, LoadAllTakesTheFoldersAssetsOfTheTypeInNumberOrder) {
    // Added out of order, and with a 10 that would come before 2 if the names were compared as
    // text. The titles repeat the file names so that the order can be read from the result.
    for (const char* n : {"1", "2", "10", "9"}) {
        File(std::string("Levels/") + n + ".json",
             std::string(R"({"type": "Settings", "title": ")") + n + "\"}");
    }
    // The next files must be left out without a message: an asset of another type, a template,
    // which has no asset type at all, and an asset one folder deeper.
    File("Levels/other.json", R"({"type": "Other"})");
    File("Levels/piece.json", R"({"name": "piece"})");  // a template beside them
    File("Levels/deeper/3.json", R"({"type": "Settings"})");
    std::vector<std::string> titles;
    // The folder is given with a slash at its end here and without one below, and both find the
    // same four assets.
    for (Settings* s : content->LoadAll<Settings>("Levels/")) titles.push_back(s->title);
    EXPECT_THAT(titles, ElementsAre("1", "2", "9", "10"));
    EXPECT_EQ(content->LoadAll<Settings>("Levels").size(), 4u);
    EXPECT_EQ(content->LoadAll<Other>("Levels").size(), 1u);
    EXPECT_THAT(content->LoadAll<Settings>("Missing"), IsEmpty());
    EXPECT_THAT(Messages(), IsEmpty());
    // A missing folder above was an empty result and nothing more. A path that leaves the content
    // folder gives an empty result too, but it is reported, and since LoadAll returns no Result,
    // the message goes to the diagnostics.
    EXPECT_THAT(content->LoadAll<Settings>("../Levels"), IsEmpty());
    EXPECT_THAT(Messages(),
                ElementsAre("error: content path \"../Levels\" climbs out of the content folder"));
}

TEST_F(Resources, LoadReturnsTheReasonAndFindStaysQuietAboutMissingFiles) {
    File("data/O.json", R"({"type": "Other"})");
    // Each of the four failures returns its text in the Result: a missing file, a wrong type, a
    // path outside the folder and a missing template. None of them enters the diagnostics, so a
    // caller that drops the Result loses the reason.
    engine::Result<Settings*> missing = content->Load<Settings>("data/Nope");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "no asset \"data/Nope\" (content/data/Nope.json does not exist)");
    engine::Result<Settings*> wrong = content->Load<Settings>("data/O");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error(), "asset \"data/O\" is a Other, not a Settings");
    engine::Result<Settings*> outside = content->Load<Settings>("/etc/passwd");
    ASSERT_FALSE(outside.ok());
    EXPECT_EQ(outside.error(), "content path \"/etc/passwd\" is absolute");
    engine::Result<GameObject*> noTemplate = content->LoadTemplate("templates/Nope");
    ASSERT_FALSE(noTemplate.ok());
    EXPECT_EQ(noTemplate.error(),
              "no template \"templates/Nope\" (content/templates/Nope.json does not exist)");
    EXPECT_THAT(Messages(), IsEmpty()) << "the caller logs a failed load";
}

TEST_F(Resources, TheFacadeUsesTheCurrentWorldAndLogs) {
    File("data/S.json", R"({"type": "Settings", "speed": 1})");
    File("templates/T.json", R"({"name": "T"})");
    std::vector<std::pair<std::string, std::string>> logged;
    // The sink writes to the local `logged`, so it must be removed before the test ends; a record
    // logged later would otherwise go to a vector that no longer exists. The record's texts are
    // copied into strings of their own.
    const int sink = engine::Log::AddSink([&](const engine::LogRecord& r) {
        logged.emplace_back(std::string(r.subsystem), std::string(r.text));
    });
    content->SetLogging(true);
    // The facade takes no world as an argument, so the comparisons below mean something only if
    // the fixture's world is the current one.
    ASSERT_EQ(engine::World::Current(), world.get());
    EXPECT_EQ(engine::Resources::Load<Settings>("data/S"),
              content->Load<Settings>("data/S").value());
    EXPECT_EQ(engine::Resources::LoadTemplate("templates/T"),
              content->LoadTemplate("templates/T").value());
    EXPECT_EQ(engine::Resources::LoadAll<Settings>("data").size(), 1u);
    EXPECT_EQ(engine::Resources::Find<Settings>("data/Nope"), nullptr);
    EXPECT_THAT(logged, IsEmpty()) << "Find is quiet about a missing file";
    EXPECT_EQ(engine::Resources::Load<Settings>("data/Nope"), nullptr);
    // Find keeps quiet only about a file that is missing. Here the file exists and holds another
    // type, so this call is logged just like a failed Load.
    EXPECT_EQ(engine::Resources::Find<Other>("data/S"), nullptr);
    // Two records for the three calls that found nothing: the Find of "data/Nope" left none.
    EXPECT_THAT(
        logged,
        ElementsAre(std::make_pair(std::string("content"),
                                   std::string("no asset \"data/Nope\" (content/data/Nope.json "
                                               "does not exist)")),
                    std::make_pair(std::string("content"),
                                   std::string("asset \"data/S\" is a Settings, not a Other"))));
    engine::Log::RemoveSink(sink);
}

TEST_F(Resources, ProblemsFoundWhileLoadingAreLoggedAsTheyAreFound) {
    std::vector<std::string> logged;
    // Keeps level, subsystem and text together in one string, so a warning logged as an error
    // would fail the comparison.
    const int sink = engine::Log::AddSink([&](const engine::LogRecord& r) {
        logged.push_back(std::string(engine::LogLevelName(r.level)) + " " +
                         std::string(r.subsystem) + ": " + std::string(r.text));
    });
    content->SetLogging(true);
    // One value of the wrong type, which is an error, and one unknown member, which is only a
    // warning.
    File("data/S.json", R"({"type": "Settings", "speed": "fast", "sped": 1})");
    (void)content->Load<Settings>("data/S");
    engine::Log::RemoveSink(sink);
    EXPECT_THAT(
        logged,
        ElementsAre(
            "error content: content/data/S.json: /speed: expected a number, got \"fast\"",
            "warning content: content/data/S.json: /sped: unknown field \"sped\" of Settings"));
    // Logging does not take the place of recording: the same two problems are also kept in the
    // content, sorted by level.
    EXPECT_EQ(content->errors().size(), 1u);
    EXPECT_EQ(content->warnings().size(), 1u);
}

// --- Broken files ------------------------------------------------------------------------------

// Each case: the files (scenes/game.json is build index 0 unless build.json is given), what to
// load, and every message, in order.
struct Broken {
    // Shown by SCOPED_TRACE when the case fails, so it says what is broken and needs no unique
    // wording.
    const char* why;
    std::map<std::string, std::string> files;
    // Takes content and world alike because a scene is loaded through the world, and templates and
    // assets through the content.
    std::function<void(Content&, engine::World&)> load;
    // The exact list, each with "error: " or "warning: " in front. An empty list means that the
    // load must leave no diagnostic, as for a folder without build.json.
    std::vector<std::string> messages;
};

void LoadGame(Content& c, engine::World& w) {
    // Goes on only if the list could be registered and index 0 has a scene. A scene file that is
    // not JSON is never registered, so for those cases nothing is loaded. The result is dropped
    // because the test compares the recorded diagnostics.
    if (c.RegisterBuildScenes().ok() && w.HasScene(0)) (void)w.LoadSceneNow(0);
}
std::function<void(Content&, engine::World&)> LoadAssetAt(std::string path) {
    // `path` is captured by value, as the function is called long after LoadAssetAt has returned.
    // The Result is dropped, so only what the content records is compared.
    return [path](Content& c, engine::World&) { (void)c.LoadAsset(path); };
}
std::function<void(Content&, engine::World&)> LoadTemplateAt(std::string path) {
    return [path](Content& c, engine::World&) { (void)c.LoadTemplate(path); };
}

// An array of one object with a chain of `depth` - 1 children below it.
std::string NestedObjects(int depth) {
    std::string text = "[";
    // Each round opens an object and its list of children, and the next loop closes them in pairs.
    // A depth of 2 gives [{"name": "n", "children": [{"name": "n", "children": []}]}].
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]";
}

const std::string kGame = "error: content/scenes/game.json: ";
const std::string kGameWarning = "warning: content/scenes/game.json: ";

std::vector<Broken> BrokenCases() {
    const std::string build = R"({"scenes": ["scenes/game"]})";
    // Builds the two files that most cases need: the scene list and a game scene around the given
    // array of objects. It refers to `build` in this function, so it may be used only in here.
    const auto scene = [&](std::string objects) {
        return std::map<std::string, std::string>{
            {"build.json", build}, {"scenes/game.json", R"({"objects": )" + objects + "}"}};
    };
    // Takes the map by value and returns the changed copy, so calls can be nested to add several
    // files. A path that is already there is replaced, which is how a case swaps the whole scene
    // file for text that `scene` could not wrap.
    const auto with = [](std::map<std::string, std::string> files, std::string path,
                         std::string text) {
        files[path] = text;
        return files;
    };
    // The path of the object at level 65: /objects/0 is level 1 and each of the 64 steps goes one
    // deeper. It is the first object past the limit of 64.
    std::string deepPath = "/objects/0";
    for (int i = 0; i < 64; ++i) deepPath += "/children/0";

    // Messages are listed in the order they are found, not always in file order. What can be
    // judged from the text alone comes first. Object paths can be looked up only once all the
    // objects are there, so "no object", "has no" and wrong-component messages follow at the end.
    // In the case of dangling references, objects 1, 2 and 4 are therefore reported before object
    // 0, and among the response entries 12 to 14 come after onCount.
    return {
        {"a wrong type in the fourth object's second component",
         scene(R"([{"name": "a"}, {"name": "b"}, {"name": "c"},
                   {"name": "d", "components": [{"type": "Recorder"}, {"type": "Recorder", "endDelay": "two", "value": 2}]}])"),
         LoadGame,
         {kGame + "/objects/3/components/1/endDelay: expected a number, got \"two\""}},
        {"unknown field, and an alias that loads silently",
         scene(
             R"([{"name": "a", "components": [{"type": "LoudRecorder", "valeu": 1, "loudness": 2}]}])"),
         LoadGame,
         {kGameWarning + "/objects/0/components/0/valeu: unknown field \"valeu\" of LoudRecorder"}},
        {"unknown member of an object and of a scene",
         with(scene(R"([{"name": "a", "positon": [0, 0, 0]}])"), "scenes/game.json",
              R"({"objects": [{"name": "a", "positon": [0, 0, 0]}], "sky": 1})"),
         LoadGame,
         {kGameWarning + "/sky: unknown field \"sky\" of a scene",
          kGameWarning + "/objects/0/positon: unknown field \"positon\" of an object"}},
        {"a component without a type",
         scene(R"([{"name": "a", "components": [{"value": 1}]}])"),
         LoadGame,
         {kGame + "/objects/0/components/0/type: expected a component type name, got nothing"}},
        {"an unknown component type skips that component only",
         scene(
             R"([{"name": "a", "components": [{"type": "Recordr"}, {"type": "Recorder", "value": "x"}]}])"),
         LoadGame,
         {kGame + "/objects/0/components/0/type: unknown component type \"Recordr\"",
          kGame + "/objects/0/components/1/value: expected an integer, got \"x\""}},
        {"an asset type as a component, an abstract component",
         scene(R"([{"name": "a", "components": [{"type": "Settings"}, {"type": "Abstract"}, 7]}])"),
         LoadGame,
         {kGame +
              "/objects/0/components/0/type: \"Settings\" is an asset type, not a component type",
          kGame + "/objects/0/components/1/type: \"Abstract\" cannot be added: it is abstract",
          kGame + "/objects/0/components/2: expected a component {\"type\": ...}, got 7"}},
        {"wrong kinds for an object's own members",
         scene(
             R"([{"name": 5, "tag": [], "active": "no", "position": [1, 2], "components": {}, "children": 3}, 4])"),
         LoadGame,
         {kGame + "/objects/0/name: expected a string, got 5",
          kGame + "/objects/0/active: expected true or false, got \"no\"",
          kGame + "/objects/0/position: expected an array of 3 numbers, got [1,2]",
          kGame + "/objects/0/tag: expected a string, got []",
          kGame + "/objects/0/components: expected an array of components, got {}",
          kGame + "/objects/0/children: expected an array of objects, got 3",
          kGame + "/objects/1: expected an object, got 4"}},
        {"a scene without objects",
         with(scene("[]"), "scenes/game.json", R"({"object": []})"),
         LoadGame,
         {kGameWarning + "/object: unknown field \"object\" of a scene",
          kGame + "/objects: expected an array of objects, got nothing"}},
        {"a scene that is not an object",
         with(scene("[]"), "scenes/game.json", "[1, 2]"),
         LoadGame,
         {kGame + "/: expected an object {\"objects\": [...]}, got [1,2]"}},
        {"a scene that is not JSON: its index stays unregistered",
         with(scene("[]"), "scenes/game.json", R"({"objects": [tw]})"),
         LoadGame,
         {"error: content/scenes/game.json: parse error at line 1, column 15: syntax error while "
          "parsing "
          "value - invalid literal; last read: '\"objects\": [tw'"}},
        {"bytes that are not UTF-8",
         with(scene("[]"), "scenes/game.json", "{\"objects\": [{\"name\": \"\xff\"}]}"),
         LoadGame,
         {"error: content/scenes/game.json: parse error at line 1, column 24: syntax error while "
          "parsing "
          "value - invalid string: ill-formed UTF-8 byte; last read: '\"?'"}},
        {"a number too large for JSON",
         with(scene("[]"), "scenes/game.json",
              R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})"),
         LoadGame,
         {"error: content/scenes/game.json: number overflow parsing '1e400'"}},
        {"huge numbers in fields",
         scene(
             R"([{"name": "a", "position": [1e39, 0, 0], "components": [{"type": "Recorder", "value": 1e20}]}])"),
         LoadGame,
         {kGame + "/objects/0/position/0: expected a number within the range of a 32-bit float, "
                  "got 1e+39",
          kGame + "/objects/0/components/0/value: expected an integer from -2147483648 to "
                  "2147483647, got 1e+20"}},
        {"whole numbers beyond every integer kind",
         scene(R"([{"name": "a", "components": [
                   {"type": "Recorder", "value": 18446744073709551615},
                   {"type": "Recorder", "value": -9223372036854775809},
                   {"type": "Recorder", "value": 2147483648, "endDelay": -1e39}]}])"),
         LoadGame,
         {kGame + "/objects/0/components/0/value: expected an integer from -2147483648 to "
                  "2147483647, got 18446744073709551615",
          kGame + "/objects/0/components/1/value: expected an integer from -2147483648 to "
                  "2147483647, got -9.223372036854776e+18",
          kGame + "/objects/0/components/2/value: expected an integer from -2147483648 to "
                  "2147483647, got 2147483648",
          kGame + "/objects/0/components/2/endDelay: expected a number within the range of a "
                  "32-bit float, got -1e+39"}},
        {"dangling references to objects and components",
         scene(
             R"([{"name": "a", "components": [{"type": "Recorder", "target": "Nobody", "peer": "a/b"}, {"type": "Marker"}]},
                   {"name": "b", "components": [{"type": "Recorder", "peer": "b:LoudRecorder", "target": "b:Recorder"}]},
                   {"name": "c", "components": [{"type": "Recorder", "peer": "a:Nope"}]},
                   {"name": "d", "components": [{"type": "Recorder", "peer": "a:Marker"}]},
                   {"name": "e", "components": [{"type": "Recorder", "target": 5, "peer": ["a"]}]}])"),
         LoadGame,
         {kGame + "/objects/1/components/0/target: \"b:Recorder\" names a component; this field "
                  "holds an object",
          kGame + "/objects/2/components/0/peer: unknown component type \"Nope\"",
          kGame + "/objects/4/components/0/target: expected an object path or {\"template\": "
                  "path}, got 5",
          kGame + "/objects/4/components/0/peer: expected an object path, \"path:Type\" or "
                  "{\"template\": path}, "
                  "got [\"a\"]",
          kGame + "/objects/0/components/0/target: no object \"Nobody\" in this file",
          kGame + "/objects/0/components/0/peer: no object \"a/b\" in this file",
          kGame + "/objects/1/components/0/peer: \"b\" has no LoudRecorder",
          kGame + "/objects/3/components/0/peer: \"a:Marker\" is a Marker, expected a Recorder"}},
        {"dangling and mistyped asset references",
         with(with(scene(R"([{"name": "a", "components": [
                 {"type": "Recorder", "settings": {"asset": "data/Nope"}},
                 {"type": "Recorder", "settings": {"asset": "data/O"}},
                 {"type": "Recorder", "settings": "data/S"},
                 {"type": "Recorder", "settings": {"asset": "../secret"}}]}])"),
                   "data/O.json", R"({"type": "Other"})"),
              "data/S.json", R"({"type": "Settings"})"),
         LoadGame,
         {kGame + "/objects/0/components/0/settings: no asset \"data/Nope\" "
                  "(content/data/Nope.json does not exist)",
          kGame +
              "/objects/0/components/1/settings: asset \"data/O\" is an Other, expected a Settings",
          kGame + "/objects/0/components/2/settings: expected {\"asset\": path}, got \"data/S\"",
          kGame + "/objects/0/components/3/settings: content path \"../secret\" climbs out of the "
                  "content folder"}},
        {"paths that climb out from their middle or hide behind another spelling",
         with(scene(R"([{"template": "templates/../../etc/passwd"},
                   {"template": "templates\\..\\x"},
                   {"name": "a", "components": [
                     {"type": "Recorder", "settings": {"asset": "data/./S"}},
                     {"type": "Recorder", "settings": {"asset": "data//S"}}]}])"),
              "data/S.json", R"({"type": "Settings"})"),
         LoadGame,
         {kGame + "/objects/0/template: content path \"templates/../../etc/passwd\" climbs out "
                  "of the content folder",
          kGame + "/objects/1/template: content path \"templates\\..\\x\" contains a backslash "
                  "(use '/' between folders)",
          kGame + "/objects/2/components/0/settings: content path \"data/./S\" has a \".\" part",
          kGame + "/objects/2/components/1/settings: content path \"data//S\" has an empty "
                  "part"}},
        {"templates that are missing or outside: a stand-in keeps the file's paths working, "
         "and its overrides add no error of their own",
         scene(
             R"([{"template": "templates/Nope", "name": "stand-in", "children": [{"name": "kid"}],
                    "overrides": [{"path": "Body", "position": [0, 1, 0]}]},
                   {"template": "/abs"}, {"template": 3},
                   {"name": "r", "components": [{"type": "Recorder", "target": "stand-in/kid"}]}])"),
         LoadGame,
         {kGame + "/objects/0/template: no template \"templates/Nope\" "
                  "(content/templates/Nope.json does not exist)",
          kGame + "/objects/1/template: content path \"/abs\" is absolute",
          kGame + "/objects/2/template: expected a template path, got 3"}},
        {"overrides that name nothing, name no copy or are not entries",
         with(scene(R"([{"template": "templates/T", "overrides": [
                           {"path": "Kid/Nope"}, {"position": [0, 0, 0]}, 3,
                           {"path": "Kid", "name": "Renamed"}, {"path": 3}, {"path": ""},
                           {"path": "Kid/"}]},
                         {"name": "plain", "overrides": []},
                         {"template": "templates/T", "name": "t2", "overrides": {"path": "Kid"}}])"),
              "templates/T.json", R"({"children": [{"name": "Kid"}]})"),
         LoadGame,
         {kGame + "/objects/0/overrides/0/path: the copy \"T\" has no object \"Kid/Nope\"",
          kGame + "/objects/0/overrides/1/path: expected the path of a descendant of the copy, "
                  "got nothing",
          kGame + "/objects/0/overrides/2: expected an object {\"path\": ...}, got 3",
          kGameWarning + "/objects/0/overrides/3/name: an override cannot change \"name\"; ignored",
          kGame + "/objects/0/overrides/4/path: expected the path of a descendant of the copy, "
                  "got 3",
          kGame + "/objects/0/overrides/5/path: expected the path of a descendant of the copy, "
                  "got \"\"",
          kGame + "/objects/0/overrides/6/path: the copy \"T\" has no object \"Kid/\"",
          kGame + "/objects/1/overrides: \"overrides\" changes the objects of a template copy, and "
                  "this object is none",
          kGame +
              "/objects/2/overrides: expected an array of {\"path\": ...} entries, got {\"path\":\"Kid\"}"}},
        {"a chain of templates deeper than the loader goes",
         [] {
             std::map<std::string, std::string> files;
             // T0 to T39 each hold a copy of the next. The limit of 32 files is used up by T0 to
             // T31, so the error stands in T31, at its reference to T32. The chain's end never
             // matters: T39 names a T40 that does not exist, and no message mentions it.
             for (int i = 0; i < 40; ++i) {
                 // The raw strings are cut around the number. For i = 0 the text is {"children":
                 // [{"template": "templates/T1"}]}.
                 files["templates/T" + std::to_string(i) + ".json"] =
                     R"({"children": [{"template": "templates/T)" + std::to_string(i + 1) +
                     R"("}]})";
             }
             return files;
         }(),
         LoadTemplateAt("templates/T0"),
         {"error: content/templates/T31.json: /children/0/template: templates and assets nested "
          "more than 32 "
          "files deep (at template \"templates/T32\")"}},
        {"a template whose root is a copy of itself",
         {{"templates/Loop.json", R"({"template": "templates/Loop", "name": "Loop"})"}},
         LoadTemplateAt("templates/Loop"),
         {"error: content/templates/Loop.json: /template: template cycle: templates/Loop -> "
          "templates/Loop"}},
        {"a cycle of three templates, entered from a scene",
         with(with(with(scene(R"([{"template": "templates/A"}])"), "templates/A.json",
                        R"({"children": [{"template": "templates/B"}]})"),
                   "templates/B.json", R"({"template": "templates/C"})"),
              "templates/C.json", R"({"children": [{"children": [{"template": "templates/A"}]}]})"),
         LoadGame,
         {"error: content/templates/C.json: /children/0/children/0/template: template cycle: "
          "templates/A -> templates/B -> templates/C -> templates/A"}},
        {"a template file that is not an object",
         {{"templates/Bad.json", "[]"}},
         LoadTemplateAt("templates/Bad"),
         {"error: content/templates/Bad.json: /: expected an object, got []"}},
        {"a cycle of templates",
         {{"templates/A.json", R"({"children": [{"template": "templates/B"}]})"},
          {"templates/B.json", R"({"children": [{"template": "templates/A"}]})"}},
         LoadTemplateAt("templates/A"),
         {"error: content/templates/B.json: /children/0/template: template cycle: templates/A -> "
          "templates/B -> "
          "templates/A"}},
        {"a template that contains itself",
         {{"templates/Self.json",
           R"({"children": [{"children": [{"template": "templates/Self"}]}]})"}},
         LoadTemplateAt("templates/Self"),
         {"error: content/templates/Self.json: /children/0/children/0/template: template cycle: "
          "templates/Self -> "
          "templates/Self"}},
        {"an asset file without a type, with an unknown one, with a component type",
         {{"data/A.json", R"({"speed": 1})"},
          {"data/B.json", R"({"type": "Setings"})"},
          {"data/C.json", R"({"type": "Recorder"})"},
          {"data/D.json", R"("Settings")"}},
         [](Content& c, engine::World&) {
             // Loads all four in turn. A failed asset does not stop the next, and the messages
             // come in this order.
             for (const char* p : {"data/A", "data/B", "data/C", "data/D"}) (void)c.LoadAsset(p);
         },
         {"error: content/data/A.json: /type: expected an asset type name, got nothing",
          "error: content/data/B.json: /type: unknown asset type \"Setings\"",
          "error: content/data/C.json: /type: \"Recorder\" is a component type, not an asset type",
          "error: content/data/D.json: /: expected an object {\"type\": ...}, got \"Settings\""}},
        {"a data asset's responses cannot target scene objects",
         {{"data/S.json",
           R"({"type": "Settings", "onChange": [{"target": "Player", "operation": "Recorder.Ping"},
                                                              {"target": {"asset": "data/S"}, "operation": "Settings.Bump"}]})"}},
         LoadAssetAt("data/S"),
         {"error: content/data/S.json: /onChange/0/target: no object \"Player\" in this file (an "
          "asset file has no "
          "objects)"}},
        {"response entries that cannot be bound",
         with(scene(R"([{"name": "a", "components": [{"type": "Recorder",
               "onPing": [
                 {"target": "a", "operation": "Recorder.Pong"},
                 {"target": "a", "operation": "Recordr.Ping"},
                 {"target": "a", "operation": "Ping"},
                 {"target": "a"},
                 {"operation": "Recorder.Ping"},
                 {"target": "a", "operation": "Recorder.Say"},
                 {"target": "a", "operation": "Recorder.Ping", "argument": 1},
                 {"target": "a", "operation": "Recorder.Count", "argument": "three"},
                 {"target": "a", "operation": "Recorder.SetMood", "argument": "Glad"},
                 {"target": "a", "operation": "Settings.Bump"},
                 {"target": {"asset": "data/S"}, "operation": "Recorder.Ping"},
                 {"target": {"asset": "data/S"}, "operation": "GameObject.SetActive", "argument": true},
                 {"target": "a:Recorder", "operation": "GameObject.SetActive", "argument": true},
                 {"target": "a:Recorder", "operation": "LoudRecorder.Ping"},
                 {"target": "b", "operation": "Recorder.Ping"},
                 {"target": "a", "operation": "Recorder.Ping", "extra": 1},
                 5],
               "onSay": [{"target": "a", "operation": "Recorder.Count"}],
               "onCount": {}}]},
               {"name": "b"}])"),
              "data/S.json", R"({"type": "Settings"})"),
         LoadGame,
         {kGame + "/objects/0/components/0/onPing/0/operation: Recorder has no operation \"Pong\"",
          kGame + "/objects/0/components/0/onPing/1/operation: unknown class \"Recordr\" in "
                  "\"Recordr.Ping\"",
          kGame + "/objects/0/components/0/onPing/2/operation: expected \"Class.Operation\", got "
                  "\"Ping\"",
          kGame + "/objects/0/components/0/onPing/3/operation: expected \"Class.Operation\", got "
                  "nothing",
          kGame +
              "/objects/0/components/0/onPing/4/target: expected an object path, \"path:Type\" or "
              "{\"asset\": path}, got nothing",
          kGame + "/objects/0/components/0/onPing/5: Recorder.Say takes a string; give the entry "
                  "an \"argument\"",
          kGame + "/objects/0/components/0/onPing/6/argument: Recorder.Ping takes no argument",
          kGame + "/objects/0/components/0/onPing/7/argument: expected an integer, got \"three\"",
          kGame + "/objects/0/components/0/onPing/8/argument: expected a Mood (\"Calm\" = 0, "
                  "\"Happy\" = 1, "
                  "\"Angry\" = 5), got \"Glad\"",
          kGame + "/objects/0/components/0/onPing/9/target: Settings.Bump needs an asset target "
                  "{\"asset\": path}, "
                  "got \"a\"",
          kGame + "/objects/0/components/0/onPing/10/target: Recorder.Ping needs a Recorder of "
                  "this file, got the "
                  "asset \"data/S\"",
          kGame + "/objects/0/components/0/onPing/11/target: GameObject.SetActive needs an object "
                  "of this file, got "
                  "the asset \"data/S\"",
          kGameWarning + "/objects/0/components/0/onPing/15/extra: unknown field \"extra\" of a "
                         "response entry",
          kGame + "/objects/0/components/0/onPing/16: expected an entry {\"target\": ..., "
                  "\"operation\": ...}, got 5",
          kGame + "/objects/0/components/0/onSay/0: Recorder.Count takes an int, but this list "
                  "passes a string; "
                  "give the entry an \"argument\"",
          kGame + "/objects/0/components/0/onCount: expected an array of entries {\"target\": ..., "
                  "\"operation\": "
                  "...}, got {}",
          kGame + "/objects/0/components/0/onPing/12/target: GameObject.SetActive needs an object, "
                  "got the "
                  "component \"a:Recorder\"",
          kGame + "/objects/0/components/0/onPing/13/target: LoudRecorder.Ping cannot be called on "
                  "\"a:Recorder\", "
                  "a Recorder",
          kGame + "/objects/0/components/0/onPing/14/target: \"b\" has no Recorder"}},
        {"a scene list with bad entries",
         {{"build.json", R"({"scenes": ["scenes/title", 3, "../up", "scenes/game"], "other": 1})"},
          {"scenes/game.json", R"({"objects": []})"}},
         LoadGame,
         {"warning: content/build.json: /other: unknown field \"other\" of the scene list",
          "error: content/build.json: /scenes/0: no scene \"scenes/title\" "
          "(content/scenes/title.json does not exist)",
          "error: content/build.json: /scenes/1: expected a scene path, got 3",
          "error: content/build.json: /scenes/2: content path \"../up\" climbs out of the content "
          "folder"}},
        {"no scene list",
         {{"build.json", R"({"scene": []})"}},
         LoadGame,
         {"warning: content/build.json: /scene: unknown field \"scene\" of the scene list",
          "error: content/build.json: /scenes: expected an array of scene paths, got nothing"}},
        {"no build.json: the caller reports the failed load", {}, LoadGame, {}},
        {"an empty scene list: there is nothing to start",
         {{"build.json", R"({"scenes": []})"}},
         LoadGame,
         {"error: content/build.json: /scenes: the scene list is empty; the game starts at its "
          "first scene"}},
        {"a file over the size limit is refused unread",
         with(scene("[]"), "scenes/game.json",
              "[" + std::string(engine::data::kMaxContentFileBytes, ' ') + "]"),
         LoadGame,
         {"error: content/scenes/game.json is 4.0 MB (4194306 bytes); a content file may be at "
          "most 4 MB (4194304 bytes)"}},
        {"a refused template or asset names its file",
         with(with(scene(R"([{"template": "templates/Big"},
                             {"name": "a", "components": [{"type": "Recorder", "settings": {"asset": "data/Big"}}]}])"),
                   "templates/Big.json", std::string(engine::data::kMaxContentFileBytes + 1, ' ')),
              "data/Big.json", std::string(engine::data::kMaxContentFileBytes + 1, ' ')),
         LoadGame,
         {"error: content/templates/Big.json is 4.0 MB (4194305 bytes); a content file may be at "
          "most 4 MB (4194304 bytes)",
          kGame + "/objects/0/template: template \"templates/Big\" could not be loaded (see "
                  "content/templates/Big.json)",
          "error: content/data/Big.json is 4.0 MB (4194305 bytes); a content file may be at "
          "most 4 MB (4194304 bytes)",
          kGame + "/objects/1/components/0/settings: asset \"data/Big\" could not be loaded "
                  "(see content/data/Big.json)"}},
        {"persistent below the top",
         scene(R"([{"name": "a", "children": [{"name": "b", "persistent": true}]}])"),
         LoadGame,
         {kGameWarning +
          "/objects/0/children/0/persistent: only top-level objects can be persistent; ignored"}},
        {"objects nested deeper than the loader goes",
         scene(NestedObjects(100)),
         LoadGame,
         {kGame + deepPath + ": objects nested more than 64 deep are not loaded"}},
        {"a value nested deeply",
         scene(R"([{"name": "a", "components": [{"type": "Recorder", "value": )" +
               std::string(5000, '[') + std::string(5000, ']') + "}]}]"),
         LoadGame,
         {kGame + "/objects/0/components/0/value: expected an integer, got an array of 1 element"}},
    };
}

TEST(BrokenFiles, EachGivesItsMessagesAndNothingCrashes) {
    // A plain TEST has no fixture to register the types, so it is done here. Without it every
    // component type would be unknown and the expected messages would not match.
    RegisterTestTypes();
    // Console output is a setting of the whole process, so it is switched back on after the loop
    // for the tests that follow.
    engine::Log::SetConsoleEnabled(false);
    for (const Broken& c : BrokenCases()) {
        SCOPED_TRACE(c.why);
        // Files, world and content are new for every case, so no template, asset or message is
        // carried over from the one before. Many cases use the same paths for different texts and
        // would otherwise meet the wrong file.
        auto files = std::make_shared<MemoryFileSource>();
        for (const auto& [path, text] : c.files) files->Add(path, text);
        engine::test::EngineWorld world;
        Content& content = Content::Attach(world, files);
        content.SetLogging(false);
        c.load(content, world);
        std::vector<std::string> messages;
        // Errors and warnings are read from one list, which keeps the order they were found in.
        // Read through errors() and warnings() separately, that order would be lost.
        for (const Diagnostic& d : content.diagnostics()) {
            messages.push_back((d.level == Diagnostic::Level::Error ? "error: " : "warning: ") +
                               d.text);
        }
        EXPECT_EQ(messages, c.messages);
    }
    engine::Log::SetConsoleEnabled(true);
}

// Every value of a valid scene replaced in turn by each JSON kind: loading reports what it
// must and never crashes (the sanitizer build watches the memory).
TEST(BrokenFiles, AnyValueOfAnyKindAnywhere) {
    RegisterTestTypes();
    engine::Log::SetConsoleEnabled(false);
    // Uses about every feature a scene file has, since only what is in here gets replaced: an
    // object's own members, fields of several kinds, references to objects, components, assets and
    // templates, response lists and a template copy.
    const nlohmann::json valid = nlohmann::json::parse(R"({"objects": [
        {"name": "a", "tag": "t", "active": true, "persistent": true, "position": [1, 2, 3],
         "rotation": {"euler": [0, 1, 2]}, "scale": [1, 1, 1],
         "components": [{"type": "Recorder", "value": 1, "endDelay": 1.5, "target": "b",
                         "peer": "b:LoudRecorder", "settings": {"asset": "data/S"},
                         "tags": [{"label": "x", "count": 1, "who": "a"}],
                         "onPing": [{"target": "b", "operation": "Recorder.Say", "argument": "hi"}],
                         "onSay": [{"target": {"asset": "data/S"}, "operation": "Settings.Bump"}]}],
         "children": [{"template": "templates/T", "name": "c"}]},
        {"name": "b", "components": [{"type": "LoudRecorder", "volume": 2, "enabled": false}]}]})");
    // Besides one of each JSON kind there are values that get further into the loader: 1e300 is a
    // number but fits neither a float nor an int, "a/b:Recorder" has the form of a component path,
    // and the nested list is a container with something in it.
    const std::vector<nlohmann::json> kinds = {nullptr,
                                               true,
                                               -1,
                                               1e300,
                                               "x",
                                               "a/b:Recorder",
                                               nlohmann::json::array(),
                                               nlohmann::json::object(),
                                               nlohmann::json::parse("[[{}]]")};
    // Every JSON pointer of the document.
    std::vector<nlohmann::json::json_pointer> pointers;
    // flatten lists only the innermost values, each under its JSON pointer. The objects and arrays
    // around them have to be worked out from those pointers.
    const nlohmann::json flat = valid.flatten();
    for (const auto& item : flat.items()) {
        nlohmann::json::json_pointer p(item.key());
        // Climbs from a value to its parents: /objects/0/position/0 also gives
        // /objects/0/position, /objects/0 and /objects. The empty pointer ends the climb and is
        // left out, so the document as a whole is never replaced. A container comes up once for
        // each value below it.
        while (!p.empty()) {
            pointers.push_back(p);
            p = p.parent_pointer();
        }
    }
    int loads = 0;
    for (const auto& pointer : pointers) {
        for (const nlohmann::json& kind : kinds) {
            // A new copy each time, so exactly one place differs from the valid scene and a
            // failure can be laid to that place.
            nlohmann::json doc = valid;
            doc[pointer] = kind;
            auto files = std::make_shared<MemoryFileSource>();
            files->Add("build.json", R"({"scenes": ["scenes/game"]})");
            // Written out as text again, so that the load passes through the parser like that of a
            // real file.
            files->Add("scenes/game.json", doc.dump());
            // The asset and the template stay valid, so what goes wrong comes from the scene
            // alone. Both refer to themselves, which keeps those paths in use during every load.
            files->Add("data/S.json",
                       R"({"type": "Settings", "onChange": [{"target": {"asset": "data/S"},
                                          "operation": "Settings.Bump"}]})");
            files->Add("templates/T.json",
                       R"({"components": [{"type": "Recorder", "target": "T"}]})");
            engine::test::EngineWorld world;
            Content& content = Content::Attach(world, files);
            content.SetLogging(false);
            // ASSERT and not EXPECT: the scene is always well-formed JSON with an object at the
            // top, so it must register. If it did not, the steps below would test nothing.
            ASSERT_TRUE(content.RegisterBuildScenes().ok());
            // Even a scene whose "objects" was replaced by a number must load. Faults in the
            // content become messages and do not make the load fail.
            ASSERT_TRUE(world.LoadSceneNow(0));
            // Two steps let the objects that did load run for a while, so that a badly set
            // reference or a component half read would show up in use and not only while loading.
            engine::HeadlessDriver(world).Step(2);
            ++loads;
        }
    }
    // Guards against an empty run: without pointers the loops would do nothing and the test would
    // pass. With nine kinds for each pointer, more than 100 loads needs at least twelve pointers.
    EXPECT_GT(loads, 100);
    engine::Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace data_test
