// The type registry: registration, inheritance, operations, and the remapping of registered
// references when a component is instantiated.

#include "data_fixture.h"

namespace data_test {
namespace {

using engine::data::ClassKind;

// The registry is reached through TypeRegistry::Get() and shared by the tests in a run, so a class
// registered inside one test, such as Named or HeavyBody, is not confined to it. The constructor
// registers the common test types before each test body starts, which means a test already sees
// one full registration.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() { RegisterTestTypes(); }
    TypeRegistry& registry = TypeRegistry::Get();
};

// The counts are taken after the fixture has registered everything once, so the two further calls
// make three passes in total. If registering appended to the existing entry, the field and
// operation lists would grow with each pass and the sizes would differ.
TEST_F(RegistryTest, RegisteringAgainReplacesRatherThanAdds) {
    const std::size_t fields = registry.FindClass<Recorder>()->fields.size();
    const std::size_t operations = registry.FindClass<Recorder>()->operations.size();
    const std::size_t classes = registry.Classes().size();
    RegisterTestTypes();
    RegisterTestTypes();
    EXPECT_EQ(registry.FindClass<Recorder>()->fields.size(), fields);
    EXPECT_EQ(registry.FindClass<Recorder>()->operations.size(), operations);
    EXPECT_EQ(registry.Classes().size(), classes);
    EXPECT_EQ(registry.FindClass("Recorder"), registry.FindClass<Recorder>());
}

// ElementsAre wants exactly these two messages in registration order, so it also proves that
// "size" is accepted silently. The errors come out while the fields are being registered, before
// any file is read.
TEST_F(RegistryTest, FieldNamesThatFilesUseThemselvesAreAnError) {
    struct Named : engine::Component {
        int type = 0;
        int enabled = 0;
        int size = 0;
    };
    std::vector<std::string> logged;
    // The errors are expected here, so the console is silenced and the sink alone collects them.
    // The sink writes into the local vector by reference and has to be removed before that vector
    // goes away.
    engine::Log::SetConsoleEnabled(false);
    const int sink =
        engine::Log::AddSink([&](const engine::LogRecord& r) { logged.emplace_back(r.text); });
    registry.Component<Named>("Named")
        .Field("type", &Named::type)
        .Field("enabled", &Named::enabled)
        .Field("size", &Named::size);
    engine::Log::RemoveSink(sink);
    engine::Log::SetConsoleEnabled(true);
    EXPECT_THAT(logged,
                ::testing::ElementsAre("Named: a field cannot be named \"type\" (files use that "
                                       "member themselves); rename it",
                                       "Named: a field cannot be named \"enabled\" (files use "
                                       "that member themselves); rename it"));
}

TEST_F(RegistryTest, FindsClassesByNameAndByType) {
    const auto* info = registry.FindClass("LoudRecorder");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, ClassKind::Component);
    EXPECT_EQ(info, registry.FindClass<LoudRecorder>());
    EXPECT_EQ(registry.FindClass("Settings")->kind, ClassKind::Asset);
    EXPECT_EQ(registry.FindClass("Tagged")->kind, ClassKind::Struct);
    EXPECT_EQ(registry.FindClass("GameObject")->kind, ClassKind::Object);
    EXPECT_EQ(registry.FindClass("Nothing"), nullptr);
    // NameOf gives the registered name where there is one and falls back to the bare C++ name
    // otherwise, so it can name a class that FindClass does not know.
    EXPECT_EQ(registry.NameOf(typeid(Mood)), "Mood");
    EXPECT_EQ(registry.NameOf(typeid(Unregistered)), "Unregistered") << "C++ name, no namespaces";
    EXPECT_EQ(registry.FindClass("Abstract")->addComponent, nullptr)
        << "abstract classes are never created";
    EXPECT_EQ(registry.FindClass("Component")->addComponent, nullptr)
        << "nor is the Component base";
    EXPECT_NE(registry.FindClass("Recorder")->addComponent, nullptr);
}

TEST_F(RegistryTest, InheritedFieldsAndOperationsWorkOnTheDerivedClass) {
    const auto* info = registry.FindClass<LoudRecorder>();
    ASSERT_NE(info->FindField("value"), nullptr);
    ASSERT_NE(info->FindField("volume"), nullptr);
    // Both names give the same field pointer, so "loudness" is a second way to find "volume" and
    // not a second field. The JSON below uses the alias and the value lands in volume.
    EXPECT_EQ(info->FindField("loudness"), info->FindField("volume")) << "alias";
    EXPECT_NE(info->FindOperation("Say"), nullptr);
    EXPECT_TRUE(info->holdsRefs);

    engine::World world;
    std::vector<std::string> journal;
    // The sink is a global pointer to this local vector, so it is set back to null before the test
    // ends; otherwise a later journal entry would go to a destroyed vector.
    JournalSink() = &journal;
    GameObject& o = world.CreateTemplate("Loud");
    auto* loud = o.AddComponent<LoudRecorder>();
    // The Recorder part does not start where the LoudRecorder does: the inherited field must
    // be reached through the Recorder part, not through the start of the object.
    ASSERT_NE(static_cast<void*>(static_cast<Recorder*>(loud)), static_cast<void*>(loud));

    std::vector<std::string> messages;
    engine::data::LoadContext context("t.json",
                                      [&](const Diagnostic& d) { messages.push_back(d.text); });
    // "value" belongs to Recorder and "loudness" to LoudRecorder, so one read covers an inherited
    // field and an own one. The object is passed through info->cast, which belongs to the same
    // class description as the fields.
    engine::data::ReadFields(*info, nlohmann::json::parse(R"({"value": 7, "loudness": 2.5})"),
                             info->cast(loud), context);
    EXPECT_THAT(messages, ::testing::IsEmpty());
    EXPECT_EQ(loud->value, 7);
    EXPECT_EQ(loud->volume, 2.5f);
    EXPECT_EQ(loud->pad[0], 1) << "nothing written over the other base";

    const std::string hello = "hello";
    // The argument travels as an address, so the string is a named local that outlives the call.
    info->FindOperation("Say")->call(*loud, &hello);
    EXPECT_THAT(journal, ::testing::ElementsAre("Say Loud hello"));
    JournalSink() = nullptr;
}

TEST_F(RegistryTest, AnOperationCalledOnTheWrongClassDoesNothing) {
    engine::World world;
    std::vector<std::string> journal;
    JournalSink() = &journal;
    GameObject& o = world.CreateTemplate("Plain");
    // The operation is looked up on Recorder but handed a GameObject. It has to notice the
    // mismatch from the object itself, because the call compiles for either one.
    registry.FindClass<Recorder>()->FindOperation("Ping")->call(o, nullptr);
    EXPECT_THAT(journal, ::testing::IsEmpty());
    JournalSink() = nullptr;
}

// A lower layer's description kept whole in a component (behind another base, so it lies
// well inside the object), its members registered one by one on the component.
struct BodyDescription {
    float mass = 1.0f;
    int layer = 0;
    Ref<GameObject> anchor;
};

class Body : public Padding, public engine::Component {
public:
    // This member sits ahead of description, so description does not start where Body's own
    // members do. A write that used the offset of mass inside BodyDescription without adding that
    // of description would miss its target.
    std::int32_t before = 0;
    BodyDescription description;
};

// The virtual destructor makes this base polymorphic, and HeavyBody lists it first.
struct Weighted {
    virtual ~Weighted() = default;
    int weight = 0;
};

// Its Body part lies behind the Weighted one.
class HeavyBody : public Weighted, public Body {
public:
    float extra = 0.0f;
};

// Passing two member pointers names a path, first to description and then to the member within it,
// so BodyDescription itself needs no registration. Two tests call this, which relies on a repeated
// registration replacing the earlier one.
void RegisterBodies(TypeRegistry& r) {
    r.Component<Body>("Body")
        .Field("mass", &Body::description, &BodyDescription::mass,
               engine::data::FieldLimit::Range(0, 100))
        .Field("layer", &Body::description, &BodyDescription::layer)
        .Field("anchor", &Body::description, &BodyDescription::anchor)
        .Field("before", &Body::before)
        .Check([](const Body& body, engine::data::LoadContext& context) {
            // Layers up to 31 pass and 32 is the first to be reported. The check reads the
            // finished object, so the new layer has already been stored when it runs, unlike a
            // value refused by a field's limit.
            if (body.description.layer > 31) {
                context.Error("layer " + std::to_string(body.description.layer) +
                              " is past the last one");
            }
        });
    r.Component<HeavyBody>("HeavyBody")
        .Inherits<Body>()
        .Field("extra", &HeavyBody::extra)
        // A member of another base, registered on the derived class itself.
        .Field("weight", &Weighted::weight);
}

// Reads `json` into `body` as its class `name`; the messages.
template <class B>
std::vector<std::string> ReadAs(const char* name, B& body, const char* json) {
    // The class is chosen by name and not by B, so a HeavyBody can also be read as a plain Body;
    // info->cast then has to find the part of the object that belongs to the named class.
    const auto* info = TypeRegistry::Get().FindClass(name);
    std::vector<std::string> messages;
    engine::data::LoadContext context("t.json",
                                      [&](const Diagnostic& d) { messages.push_back(d.text); });
    engine::data::ReadFields(*info, nlohmann::json::parse(json), info->cast(&body), context);
    return messages;
}

TEST_F(RegistryTest, AMemberOfAMemberIsSetInPlaceWithItsLimitAndInherited) {
    RegisterBodies(registry);
    engine::World world;
    GameObject& o = world.CreateTemplate("Body");
    auto* heavy = o.AddComponent<HeavyBody>();
    EXPECT_THAT(ReadAs("HeavyBody", *heavy,
                       R"({"mass": 7.5, "layer": 3, "before": 4, "extra": 2, "weight": 9})"),
                ::testing::IsEmpty());
    EXPECT_EQ(heavy->description.mass, 7.5f);
    EXPECT_EQ(heavy->description.layer, 3);
    EXPECT_EQ(heavy->before, 4);
    EXPECT_EQ(heavy->extra, 2.0f);
    EXPECT_EQ(heavy->weight, 9);
    EXPECT_THAT(heavy->pad, ::testing::ElementsAre(1, 2, 3)) << "nothing written over the padding";
    // The kind is that of the inner member, not of the BodyDescription that holds it.
    EXPECT_EQ(registry.FindClass<HeavyBody>()->FindField("mass")->kind, "float");

    // Out of the limit: an error, and the member keeps its value.
    EXPECT_THAT(
        ReadAs("Body", *heavy, R"({"mass": 1000})"),
        ::testing::ElementsAre("content/t.json: /mass: expected a number from 0 to 100, got 1000"));
    // 1000 lies outside the range 0 to 100, so the 7.5 from the earlier read is still there.
    EXPECT_EQ(heavy->description.mass, 7.5f);

    // The base's check runs on the derived class, on its own part of the object.
    EXPECT_THAT(ReadAs("HeavyBody", *heavy, R"({"layer": 40})"),
                ::testing::ElementsAre("content/t.json: /: layer 40 is past the last one"));
}

// Instantiate points the registered references of a copy into the copy, with no VisitRefs.
class InstantiateRemap : public ::testing::Test {
protected:
    InstantiateRemap() {
        RegisterTestTypes();
        JournalSink() = &journal;
        engine::Log::SetConsoleEnabled(false);
    }
    // This body runs before the members are destroyed, so the global sink lets go of journal while
    // the vector still exists.
    ~InstantiateRemap() override {
        JournalSink() = nullptr;
        engine::Log::SetConsoleEnabled(true);
    }
    std::vector<std::string> journal;
    engine::World world;
};

TEST_F(InstantiateRemap, RegisteredReferencesIntoTheOriginalPointIntoTheCopy) {
    // This object is not below root, so Instantiate does not copy it and references to it have no
    // counterpart to move to.
    GameObject& outside = world.CreateObject("Outside");
    GameObject& root = world.CreateTemplate("Bone");
    GameObject& tip = world.CreateTemplate("Tip", &root);
    auto* rootRec = root.AddComponent<Recorder>();
    auto* tipRec = tip.AddComponent<LoudRecorder>();
    rootRec->target = Ref<GameObject>(&tip);
    // The reference is typed as the base class while the component is a LoudRecorder, so the remap
    // must match the component itself and not its exact type.
    rootRec->peer = Ref<Recorder>(tipRec);
    rootRec->tags = {Tagged{"in", 1, Ref<GameObject>(&tip)},
                     Tagged{"out", 2, Ref<GameObject>(&outside)}};
    // An event entry holds its target as a reference too, so it needs the same remap as the plain
    // fields. The lambda captures nothing and works on whatever target it is given, which lets the
    // copied entry ping the copied component.
    rootRec->onPing.AddEntry(tipRec, "Recorder.Ping",
                             [](engine::Handled& t) { static_cast<Recorder&>(t).Ping(); });
    tipRec->target = Ref<GameObject>(&outside);  // an inherited field, pointing outside

    GameObject& copy = world.Instantiate(root);
    GameObject* copyTip = copy.FindChild("Tip");
    auto* copyRec = copy.GetComponent<Recorder>();
    auto* copyTipRec = copyTip->GetComponent<LoudRecorder>();
    EXPECT_EQ(copyRec->target.Get(), copyTip);
    EXPECT_EQ(copyRec->peer.Get(), copyTipRec);
    EXPECT_EQ(copyRec->tags[0].who.Get(), copyTip) << "inside a registered struct in a list";
    EXPECT_EQ(copyRec->tags[1].who.Get(), &outside) << "references out of the template stay";
    EXPECT_EQ(copyTipRec->target.Get(), &outside);
    // Clearing here leaves only what Invoke causes, so the match below means exactly one ping.
    journal.clear();
    copyRec->onPing.Invoke();
    EXPECT_THAT(journal, ::testing::ElementsAre("Ping Tip"));
    EXPECT_EQ(rootRec->target.Get(), &tip) << "the original is untouched";
    EXPECT_EQ(rootRec->peer.Get(), tipRec);
}

TEST_F(InstantiateRemap, UnregisteredComponentsStillRemapThroughVisitRefs) {
    GameObject& root = world.CreateTemplate("Root");
    GameObject& child = world.CreateTemplate("Child", &root);
    // This class has no field list in the registry, so its target can reach the copy only through
    // the component's own VisitRefs.
    root.AddComponent<Unregistered>()->target = Ref<GameObject>(&child);
    GameObject& copy = world.Instantiate(root);
    EXPECT_EQ(copy.GetComponent<Unregistered>()->target.Get(), copy.FindChild("Child"));
}

TEST_F(InstantiateRemap, AReferenceInAMemberOfAMemberPointsIntoTheCopy) {
    RegisterBodies(TypeRegistry::Get());
    GameObject& root = world.CreateTemplate("Root");
    GameObject& child = world.CreateTemplate("Child", &root);
    root.AddComponent<HeavyBody>()->description.anchor = Ref<GameObject>(&child);
    GameObject& copy = world.Instantiate(root);
    // HeavyBody itself registers just a float and an int, so the flag can only come from the
    // anchor field inherited from Body.
    EXPECT_TRUE(TypeRegistry::Get().FindClass<HeavyBody>()->holdsRefs);
    EXPECT_EQ(copy.GetComponent<HeavyBody>()->description.anchor.Get(), copy.FindChild("Child"));
}

}  // namespace
}  // namespace data_test
