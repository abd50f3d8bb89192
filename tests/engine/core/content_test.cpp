// Templates, nested templates with overrides, references, event lists, asset errors, scenes and loading.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

// Templates may give an enumerator by name, as "Pour" does in the site template. A number must
// belong to an enumerator too: the asset error cases reject 7.
enum class Mode { Idle = 0, Dig = 1, Pour = 2 };
// A plain record, not a component: it lives inside a Pile's Spots list. Because registerTypes
// registers its fields too, a loading error can point inside an entry, as in
// /components/0/Spots/0/at/1.
struct Spot {
    std::string label;
    Vec3 at{0};
};

// Gathers the kinds of field a template can fill: numbers, text, a vector, an enumeration,
// references, an event list, lists, a record and a template path. The counters hits and lastCount
// are not registered, so they change through Hit and SetCount and show which event calls arrived.
struct Pile : Component {
    int DirtNumber = 0;
    float DirtAmount = 0;
    std::string Label;
    Vec3 Offset{0};
    Mode mode = Mode::Idle;
    Ref<SceneObject> DirtObject;
    Ref<Transform> Anchor;
    Ref<Pile> Other;
    EventList AfterPickup;
    std::vector<int> Values;
    std::vector<Spot> Spots;
    TemplatePath Spawn;
    int hits = 0;
    // Starts at -1, a value the tests never pass, so a skipped call can be told from one that
    // delivered a number.
    int lastCount = -1;
    void Hit() { ++hits; }
    void SetCount(int n) { lastCount = n; }
};

// Counts the wake-ups of every copy, to tell a built copy from one that joined the world.
struct Waker : Component {
    // Static, so it is shared by all copies and outlives a single test. A test that counts
    // wake-ups has to set it to zero first.
    static inline int awoken = 0;
    void awake() override { ++awoken; }
};

// Each range or maxCount applies to the field registered just before it, so moving a line changes
// which field is limited. On Values, range(0, 9) checks the entries and maxCount(3) the length:
// [1, 10] fails at entry 1, and [1, 2, 3, 4] fails as a whole.
void registerTypes(Registry& r) {
    r.type<Waker>("Waker");
    r.enumeration<Mode>("Mode", {{"Idle", 0}, {"Dig", 1}, {"Pour", 2}});
    r.record<Spot>("Spot").field("label", &Spot::label).field("at", &Spot::at);
    r.type<Pile>("Pile")
        .field("DirtNumber", &Pile::DirtNumber)
        .range(0, 100)
        .field("DirtAmount", &Pile::DirtAmount)
        .field("Label", &Pile::Label)
        .field("Offset", &Pile::Offset)
        .field("mode", &Pile::mode)
        .field("DirtObject", &Pile::DirtObject)
        .field("Anchor", &Pile::Anchor)
        .field("Other", &Pile::Other)
        .field("AfterPickup", &Pile::AfterPickup)
        .field("Values", &Pile::Values)
        .range(0, 9)
        .maxCount(3)
        .field("Spots", &Pile::Spots)
        .field("Spawn", &Pile::Spawn)
        .op("Hit", &Pile::Hit)
        .op("SetCount", &Pile::SetCount);
}

// SetUp writes the shared scenes and the heap template, and a test can then add files of its own
// before its first call to world() builds the runtime over the same folder.
struct Content : ::testing::Test {
    TempDir assets;
    // Declared after assets so that it is destroyed before it: members go in reverse order, and
    // the world must not outlive the folder it was given.
    std::unique_ptr<TestWorld> w;
    void SetUp() override {
        // The order here gives the scene indexes the tests load by: First is 0 and Second is 1.
        assets.write("scenes/build.json", R"({"scenes": ["First", "Second"]})");
        assets.write("scenes/First.json",
                     R"([{"name": "Keeper"}, {"name": "Local", "children": [{"name": "Kid"}]}])");
        // Four roots on purpose: the async test relies on them to see progress spread over several
        // frames.
        assets.write("scenes/Second.json", R"([{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}])");
        // DirtObject refers to the child Mesh by its path from Heap. The nesting, cloning and
        // keeping tests depend on such a reference staying inside its own copy.
        assets.write("templates/props/heap.json", R"({
            "name": "Heap", "tag": "mud",
            "components": [{"type": "Pile", "DirtNumber": 2, "Label": "inner", "DirtObject": {"ref": "Mesh"}}],
            "children": [{"name": "Mesh", "transform": {"position": [0, 1, 0]}}]})");
    }
    // Builds the world on first use and returns that same one afterwards, so objects, logs and the
    // loaded scene carry over between calls within a test.
    TestWorld& world() {
        if (!w) w = std::make_unique<TestWorld>(assets.path(), registerTypes);
        return *w;
    }
};

TEST_F(Content, TemplateFieldsReferencesAndEventLists) {
    // Reference paths start at the object that holds the component, and "." is that object itself.
    // Anchor and Other both name Arm/Tip, but each takes what its type asks for: the Transform for
    // one, the Pile for the other.
    assets.write("templates/site.json", R"({
        "name": "Site", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
        "components": [{"type": "Pile", "DirtNumber": 7, "DirtAmount": 1.5, "Label": "top", "Offset": [1, 0, 0],
                        "mode": "Pour", "Values": [3, 4], "Spots": [{"label": "s", "at": [0, 0, 5]}],
                        "Anchor": {"ref": "Arm/Tip"}, "Other": {"ref": "Arm/Tip"}, "Spawn": "props/heap",
                        "AfterPickup": [{"target": {"ref": "Arm/Tip"}, "component": "Pile", "call": "Hit"},
                                        {"target": {"ref": "."}, "component": "Pile", "call": "SetCount", "arg": 5},
                                        {"target": {"ref": "Arm"}, "component": "SceneObject", "call": "SetActive",
                                         "arg": false}]}],
        "children": [{"name": "Arm", "children": [{"name": "Tip", "components": [{"type": "Pile"}]}]}]})");
    SceneObject* site = world().rt().instantiate("site");
    // A failed build returns null and logs its reason, so the last log line is printed to explain
    // the failure.
    ASSERT_NE(site, nullptr) << world().logs().lines().back().text;
    auto* p = site->getComponent<Pile>();
    EXPECT_EQ(p->DirtNumber, 7);
    EXPECT_FLOAT_EQ(p->DirtAmount, 1.5f);
    EXPECT_EQ(p->mode, Mode::Pour);
    EXPECT_EQ(p->Values, (std::vector<int>{3, 4}));
    ASSERT_EQ(p->Spots.size(), 1u);
    EXPECT_FLOAT_EQ(p->Spots[0].at.z, 5.0f);
    EXPECT_EQ(p->Spawn.path, "props/heap");
    SceneObject* tip = site->findChild("Arm/Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(p->Anchor.get(), &tip->transform());
    EXPECT_EQ(p->Other.get(), tip->getComponent<Pile>());
    // Arm and Tip have no offsets of their own, so Tip sits exactly at Site's x of 1. The 90
    // degree turn has nothing to swing.
    EXPECT_NEAR(tip->transform().position().x, 1.0f, 1e-5);

    // Invoked without an argument, the calls use what the template stored: nothing for Hit, 5 for
    // SetCount and false for SetActive, which switches off Arm.
    p->AfterPickup.invoke();
    EXPECT_EQ(tip->getComponent<Pile>()->hits, 1);
    EXPECT_EQ(p->lastCount, 5);
    EXPECT_FALSE(site->findChild("Arm")->activeSelf());
}

TEST_F(Content, EventListSkipsADestroyedTarget) {
    // The call on Gone comes first, so the hit counted on Stays proves that an empty target is
    // passed over and does not end the list.
    assets.write("templates/two.json", R"({"name": "Root", "components": [{"type": "Pile",
        "AfterPickup": [{"target": {"ref": "Gone"}, "component": "Pile", "call": "Hit"},
                        {"target": {"ref": "Stays"}, "component": "Pile", "call": "Hit"}]}],
        "children": [{"name": "Gone", "components": [{"type": "Pile"}]},
                     {"name": "Stays", "components": [{"type": "Pile"}]}]})");
    SceneObject* root = world().rt().instantiate("two");
    ASSERT_NE(root, nullptr);
    world().rt().destroy(root->findChild("Gone"));
    auto* stays = root->findChild("Stays")->getComponent<Pile>();
    root->getComponent<Pile>()->AfterPickup.invoke();
    EXPECT_EQ(stays->hits, 1);
}

TEST_F(Content, EventCallWithAnArgumentItsOperationCannotTakeIsSkippedWithAWarning) {
    SceneObject* o = world().rt().createObject("Digger");
    auto* pile = o->addComponent<Pile>();
    EventList list;
    EventCall call;
    call.target = Ref<SceneObject>(o);
    call.component = "Pile";
    call.call = "SetCount";
    // A dynamic call takes the argument given to invoke instead of one stored with the call, which
    // lets the cases below feed different kinds of value through the same list.
    call.dynamic = true;
    // This list is put together in code rather than loaded from a template, so the operation is
    // looked up by hand, by its name and the kind of argument it takes.
    call.op = world().registry().find("Pile")->op("SetCount", ArgKind::Int);
    ASSERT_NE(call.op, nullptr);
    list.calls.push_back(call);
    // SetActive belongs to the object itself and not to a registered component, so this call
    // carries no operation pointer. Its empty Value is a placeholder, since the call is dynamic as
    // well.
    EventCall show{Ref<SceneObject>(o), kSceneObjectComponent, "SetActive", Value{}, true, nullptr};
    list.calls.push_back(show);

    struct Case {
        Value arg;
        int count;         // lastCount afterwards
        const char* warn;  // the warning
    };
    // The pile is not reset between cases, so their order matters. The bool leaves lastCount at
    // -1, 4 sets it to 4, 2.7 is cut to 2, and the string is skipped and leaves that 2 in place.
    const Case cases[] = {
        {Value(true), -1, "Event call Pile.SetCount on Digger takes an int but was given a bool; skipped"},
        {Value(4), 4,
         "Event call SceneObject.SetActive on Digger takes a bool but was given an int; skipped"},
        {Value(2.7f), 2,
         "Event call SceneObject.SetActive on Digger takes a bool but was given a float; skipped"},
        {Value(std::string("x")), 2,
         "Event call Pile.SetCount on Digger takes an int but was given a string; skipped"},
    };
    for (const Case& c : cases) {
        world().logs().clear();
        list.invoke(c.arg);
        EXPECT_EQ(pile->lastCount, c.count);
        EXPECT_TRUE(world().logs().has(LogLevel::Warning, c.warn)) << c.warn;
        // The one bool passed is true and the other arguments are skipped by SetActive, so the
        // object has to be active after each case.
        EXPECT_TRUE(o->activeSelf());
    }
    world().logs().clear();
    // Takes SetActive off the list. With SetCount alone left, the int 7 fits and the log must stay
    // empty.
    list.calls.pop_back();
    list.invoke(Value(7));
    EXPECT_EQ(pile->lastCount, 7);
    EXPECT_TRUE(world().logs().lines().empty());  // a fitting argument says nothing
}

TEST_F(Content, ListenersAddedOrRemovedDuringAnInvokeTakeEffectFromTheNext) {
    EventList list;
    std::vector<std::string> seen;
    // The first listener clears the list and adds another while the pass is running. The first
    // pass must still reach "b" and must not run "late"; the second runs "late" alone.
    list.addListener([&](const Value&) {
        seen.push_back("a");
        list.removeAllListeners();
        list.addListener([&](const Value&) { seen.push_back("late"); });
    });
    list.addListener([&](const Value&) { seen.push_back("b"); });
    list.invoke();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));  // the pass keeps the listeners it began with
    seen.clear();
    list.invoke();
    EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
    EventList copy = list;  // a copy shares nothing that changes later
    list.removeAllListeners();
    seen.clear();
    copy.invoke();
    list.invoke();
    // One "late" comes from the copy and none from the emptied list. None at all would mean the
    // copy was cleared along with the original; two would mean the original was not cleared.
    EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
}

TEST_F(Content, ARefToNothingIsACheckedErrorNamingItsType) {
    auto* pile = world().rt().createObject("Heap")->addComponent<Pile>();
    Ref<Pile> ref(pile);
    EXPECT_EQ(ref->hits, 0);
    // Destroys the component alone, outside a frame, and the reference must read as empty straight
    // away.
    world().rt().destroy(pile);
    EXPECT_FALSE(ref);  // presence is tested without an error
    EXPECT_EQ(ref.get(), nullptr);
    // Covers both ways to be empty: a reference whose target was destroyed and one that was never
    // set. The message has to tell them apart, with "destroyed" for the first and "nothing" for
    // the second, and name Pile in both.
    for (bool wasSet : {true, false}) {
        Ref<Pile> r = wasSet ? ref : Ref<Pile>();
        try {
            r->Hit();
            ADD_FAILURE() << "no error";
        } catch (const DeadRefError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("Pile"), std::string::npos) << what;
            EXPECT_NE(what.find(wasSet ? "destroyed" : "nothing"), std::string::npos) << what;
        }
        EXPECT_THROW((void)*r, DeadRefError);
    }
}

TEST_F(Content, NestedTemplatesTakeOverrides) {
    // Overrides are matched with what the nested template already has: the Pile by its type and
    // Mesh by its name, so both are amended. Extra matches no child of the heap and is added.
    assets.write("templates/yard.json", R"({"name": "Yard", "children": [
        {"template": "props/heap", "name": "Left", "transform": {"position": [-5, 0, 0]},
         "components": [{"type": "Pile", "DirtNumber": 9}],
         "children": [{"name": "Mesh", "transform": {"scale": [2, 2, 2]}}, {"name": "Extra"}]},
        {"template": "props/heap", "name": "Right", "components": [{"type": "Pile", "Other": {"ref": "Left"}}]}]})");
    SceneObject* yard = world().rt().instantiate("yard");
    ASSERT_NE(yard, nullptr) << world().logs().lines().back().text;
    SceneObject* left = yard->findChild("Left");
    SceneObject* right = yard->findChild("Right");
    ASSERT_TRUE(left && right);
    auto* lp = left->getComponent<Pile>();
    // Collects every Pile on the object, because a second one added by mistake would not show
    // through getComponent.
    std::vector<Pile*> piles;
    left->getComponents(piles);
    EXPECT_EQ(piles.size(), 1u);    // the override amended the nested component
    EXPECT_EQ(lp->DirtNumber, 9);   // overridden
    EXPECT_EQ(lp->Label, "inner");  // kept from the nested template
    EXPECT_EQ(left->tag(), "mud");
    EXPECT_EQ(lp->DirtObject.get(), left->findChild("Mesh"));  // the nested file's own reference
    EXPECT_FLOAT_EQ(left->findChild("Mesh")->transform().localScale().x, 2.0f);
    // The override of Mesh gives a scale alone, so the position from the heap file, y = 1, must
    // survive it.
    EXPECT_FLOAT_EQ(left->findChild("Mesh")->transform().localPosition().y, 1.0f);
    EXPECT_NE(left->findChild("Extra"), nullptr);
    EXPECT_EQ(right->getComponent<Pile>()->Other.get(), lp);  // an override's reference is the outer file's
    EXPECT_EQ(right->getComponent<Pile>()->DirtNumber, 2);
}

// One malformed asset and the error it must give. The pointer is compared whole, while reasonPart
// need only appear somewhere in the reason.
struct BadCase {
    const char* name;
    const char* file;  // written as templates/bad.json unless it names another file
    const char* text;
    const char* pointer;
    const char* reasonPart;
};

// Children nested `levels` deep, and the pointer of the first one past the loader's limit of 128.
std::string nestedChildren(int levels) {
    // Built with loops, so the depth costs no recursion here. Two levels give {"children":
    // [{"children": [{}]}]}.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"children": [)";
    text += "{}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}
// Depth 1 is the root, whose pointer is empty, so the loop adds one step fewer than the depth.
// Depth 3 gives /children/0/children/0, and 129 gives 128 steps.
std::string pointerAtDepth(int depth) {
    std::string p;
    for (int i = 1; i < depth; ++i) p += "/children/0";
    return p;
}

TEST_F(Content, AssetErrorsNameFilePointerAndReason) {
    // The cases keep bare pointers into these strings, so the strings must stay alive and
    // unchanged while the cases are in use. At 30,000 levels the text runs far past the limit, yet
    // the error must name the first level beyond it.
    static const std::string deep = nestedChildren(30000), deepAt = pointerAtDepth(129);
    const BadCase cases[] = {
        {"nesting too deep", "bad", deep.c_str(), deepAt.c_str(), "nested deeper than 128 levels"},
        {"unknown field", "bad", R"({"components": [{"type": "Pile", "Dirt": 1}]})", "/components/0/Dirt",
         "unknown field 'Dirt'"},
        {"unknown type", "bad", R"({"children": [{"components": [{"type": "Nope"}]}]})",
         "/children/0/components/0/type", "unknown type 'Nope'"},
        {"wrong value type", "bad", R"({"components": [{"type": "Pile", "DirtNumber": "two"}]})",
         "/components/0/DirtNumber", "expected an int"},
        {"dangling reference", "bad",
         R"({"components": [{"type": "Pile", "DirtObject": {"ref": "Missing"}}]})",
         "/components/0/DirtObject", "dangling reference 'Missing'"},
        {"unknown key", "bad", R"({"nmae": "x"})", "/nmae", "unknown key"},
        {"unknown enumerator", "bad", R"({"components": [{"type": "Pile", "mode": "Fly"}]})",
         "/components/0/mode", "unknown enumerator 'Fly'"},
        {"bad event call", "bad",
         R"({"components": [{"type": "Pile", "AfterPickup": [{"target": {"ref": "."}, "component": "Pile", "call": "Hit", "arg": 3}]}]})",
         "/components/0/AfterPickup/0/arg", "does not take an int"},
        {"missing template", "bad", R"({"children": [{"template": "nowhere"}]})", "/children/0/template",
         "no template 'nowhere'"},
        {"record field", "bad", R"({"components": [{"type": "Pile", "Spots": [{"lable": "x"}]}]})",
         "/components/0/Spots/0/lable", "unknown field 'lable'"},
        {"error inside a nested template", "props/broken",
         R"({"components": [{"type": "Pile", "Label": 5}]})", "/components/0/Label", "expected a string"},
        // Numbers: a field's own range, the default one, a transform's, and literals past a double or an int.
        {"past a field's range", "bad", R"({"components": [{"type": "Pile", "DirtNumber": 101}]})",
         "/components/0/DirtNumber", "101 is outside this field's range [0, 100]"},
        {"a list entry past its range", "bad", R"({"components": [{"type": "Pile", "Values": [1, 10]}]})",
         "/components/0/Values/1", "10 is outside this field's range [0, 9]"},
        {"a list longer than its field holds", "bad",
         R"({"components": [{"type": "Pile", "Values": [1, 2, 3, 4]}]})", "/components/0/Values",
         "a list of 4 entries; this field holds at most 3"},
        {"past the default range", "bad", R"({"components": [{"type": "Pile", "DirtAmount": 1e300}]})",
         "/components/0/DirtAmount", "1e+300 is outside this field's range [-1000000, 1000000]"},
        {"a vector's component", "bad", R"({"components": [{"type": "Pile", "Offset": [0, 0, -2e6]}]})",
         "/components/0/Offset/2", "-2000000 is outside"},
        {"a record's number", "bad",
         R"({"components": [{"type": "Pile", "Spots": [{"at": [0, 3.5e38, 0]}]}]})",
         "/components/0/Spots/0/at/1", "is outside"},
        {"a call's argument", "bad",
         R"({"components": [{"type": "Pile", "AfterPickup": [{"target": {"ref": "."}, "component": "Pile", "call": "SetCount", "arg": 5e9}]}]})",
         "/components/0/AfterPickup/0/arg", "5000000000 is outside"},
        {"an enumeration's number that names none", "bad", R"({"components": [{"type": "Pile", "mode": 7}]})",
         "/components/0/mode", "7 is not a value of Mode"},
        {"an integer past a long long", "bad",
         R"({"components": [{"type": "Pile", "DirtNumber": 18446744073709551615}]})",
         "/components/0/DirtNumber", "expected an int"},
        {"a position past 100 km", "bad", R"({"transform": {"position": [0, 100000.5, 0]}})",
         "/transform/position/1", "100000.5 is outside this field's range [-100000, 100000]"},
        {"a scale past 10,000", "bad", R"({"transform": {"scale": [1, 1, -10001]}})", "/transform/scale/2",
         "outside"},
        {"a number no double holds", "bad", R"({"children": [{"transform": {"position": [1e400, 0.8, 0]}}]})",
         "/children/0/transform/position/0", "the number 1e400 is out of range"},
        {"a number no double holds, as a key's value", "bad",
         R"({"components": [{"type": "Pile", "DirtAmount": -1e999}]})", "/components/0/DirtAmount",
         "the number -1e999 is out of range"},
        {"a file cut short", "bad", R"({"children": [{"name": )", "/children/0/name", "invalid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file the error must name. For props/broken, bad.json merely nests the faulty
        // template, and the error has to give the inner file with a pointer that starts at that
        // file's own root.
        std::string file = std::string("templates/") + c.file + ".json";
        assets.write(file, c.text);
        if (std::string(c.file) != "bad")
            assets.write("templates/bad.json", R"({"children": [{"template": "props/broken"}]})");
        // A new world for each case, so the last error, the log and the object count cannot come
        // from an earlier one. The folder is shared, and bad.json is rewritten each time.
        TestWorld fresh(assets.path(), registerTypes);
        EXPECT_EQ(fresh.rt().instantiate("bad"), nullptr);
        ASSERT_TRUE(fresh.rt().lastError());
        const AssetError& e = *fresh.rt().lastError();
        EXPECT_EQ(e.file, file);
        EXPECT_EQ(e.pointer, c.pointer);
        EXPECT_NE(e.reason.find(c.reasonPart), std::string::npos) << e.reason;
        // The error kept by the runtime and the one in the log must be the same text, not just two
        // reports of the same failure.
        EXPECT_TRUE(fresh.logs().has(LogLevel::Error, e.str()));
        EXPECT_EQ(fresh.rt().objectCount(), 0u);  // nothing half-built is left in the world
    }
}

TEST_F(Content, CloneRepointsReferencesInsideTheTree) {
    SceneObject* heap = world().rt().instantiate("props/heap");
    ASSERT_NE(heap, nullptr);
    // Cloning takes a live object instead of a template path. Mesh sits at x = 0 within the heap,
    // so placing the copy at x = 10 must put the copied Mesh at 10 as well.
    SceneObject* copy = world().rt().instantiate(*heap, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    auto* cp = copy->getComponent<Pile>();
    EXPECT_EQ(cp->DirtObject.get(), copy->findChild("Mesh"));
    EXPECT_NE(cp->DirtObject.get(), heap->findChild("Mesh"));
    EXPECT_EQ(cp->Label, "inner");
    EXPECT_NEAR(copy->findChild("Mesh")->transform().position().x, 10.0f, 1e-5);
}

TEST_F(Content, ReferencesEmptyOnDestroyAndOnSceneUnload) {
    Runtime& rt = world().rt();
    ASSERT_TRUE(rt.loadBuildList());
    ASSERT_TRUE(rt.loadScene(0));
    // Held as references rather than raw pointers, so they can still be tested once the scene has
    // gone and the objects with it.
    Ref<SceneObject> local = rt.find("Local");
    Ref<SceneObject> kid = rt.find("Local/Kid");
    Ref<SceneObject> keeper = rt.find("Keeper");
    ASSERT_TRUE(local && kid && keeper);
    rt.dontDestroyOnLoad(keeper.get());

    SceneObject* heap = rt.instantiate("props/heap");
    Ref<Pile> pile = heap->getComponent<Pile>();
    // Destruction is due after 0.5 s of world time. The pile is still there after 0.4 s and gone
    // after 0.6 s, which brackets the delay without relying on the exact frame.
    rt.destroy(heap, 0.5);
    world().run(0.4, 0.1);
    EXPECT_TRUE(pile);
    world().run(0.2, 0.1);
    EXPECT_FALSE(pile);

    ASSERT_TRUE(rt.loadScene(1));  // outside a frame: at once
    EXPECT_FALSE(local);
    EXPECT_FALSE(kid);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(rt.activeScene().name, "Second");
    EXPECT_NE(rt.find("Keeper"), nullptr);
    EXPECT_NE(rt.find("D"), nullptr);
}

TEST_F(Content, KeptCopiesWaitOutsideTheWorldUntilInstantiatedAndGoWithTheScene) {
    assets.write("templates/props/mound.json", R"({
        "name": "Mound", "components": [{"type": "Waker"}, {"type": "Pile", "DirtNumber": 3,
                                        "DirtObject": {"ref": "Top"}}],
        "children": [{"name": "Top", "transform": {"position": [0, 2, 0]}}]})");
    Runtime& rt = world().rt();
    ASSERT_TRUE(rt.loadBuildList());
    ASSERT_TRUE(rt.loadScene(0));
    Waker::awoken = 0;
    // Counted before any copies are kept, so the checks below measure what instantiating adds
    // whatever the scene already holds.
    const size_t objects = rt.objectCount();
    EXPECT_EQ(rt.keepInstances("props/mound", 2), 2);
    EXPECT_EQ(rt.keepInstances("props/mound", 2), 2);  // tops up, never past the count
    EXPECT_EQ(rt.keptInstances("props/mound"), 2);
    EXPECT_EQ(rt.objectCount(), objects);
    EXPECT_EQ(rt.find("Mound"), nullptr);
    EXPECT_EQ(Waker::awoken, 0);

    // Taken, a copy joins the world as a fresh build would: placed, woken, its references inside it.
    // Past the kept ones, instantiate builds as before.
    for (int i = 0; i < 3; ++i) {
        SceneObject* m =
            rt.instantiate("props/mound", Vec3(5.0f * static_cast<float>(i), 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(m, nullptr);
        // Two copies were kept, so the count left goes 1, 0, 0. On the third pass 1 - i is -1,
        // which max holds at 0, and that mound is built from the template.
        EXPECT_EQ(rt.keptInstances("props/mound"), std::max(0, 1 - i));
        EXPECT_EQ(Waker::awoken, i + 1);
        // A mound is two objects, the root and its Top, so the world grows by 2, 4 and then 6.
        EXPECT_EQ(rt.objectCount(), objects + 2 * static_cast<size_t>(i + 1));
        auto* pile = m->getComponent<Pile>();
        EXPECT_EQ(pile->DirtNumber, 3);
        EXPECT_EQ(pile->DirtObject.get(), m->findChild("Top"));
        EXPECT_NEAR(m->findChild("Top")->transform().position().x, 5.0f * static_cast<float>(i), 1e-5);
        EXPECT_NEAR(m->findChild("Top")->transform().position().y, 2.0f, 1e-5);
    }

    // A bad path keeps nothing and is reported; a scene load drops what is kept.
    EXPECT_EQ(rt.keepInstances("props/none", 1), 0);
    EXPECT_EQ(rt.keepInstances("props/mound", 1), 1);
    ASSERT_TRUE(rt.loadScene(1));
    EXPECT_EQ(rt.keptInstances("props/mound"), 0);
    // Still 3: the copy kept just before the scene load was dropped without ever waking.
    EXPECT_EQ(Waker::awoken, 3);
}

TEST_F(Content, LoadingFromInsideAFrameSwitchesAtItsEnd) {
    Runtime& rt = world().rt();
    ASSERT_TRUE(rt.loadBuildList());
    ASSERT_TRUE(rt.loadScene(0));
    // Asks for the new scene in update and looks at the old one in lateUpdate of the same frame,
    // which shows that the switch waits. The flags make it request once and record once.
    struct Loader : Component {
        Ref<SceneObject> watch;
        bool requested = false, recorded = false, aliveInLateUpdate = false;
        void update() override {
            if (!requested) requested = runtime().loadScene(1);
        }
        void lateUpdate() override {
            if (requested && !recorded) aliveInLateUpdate = static_cast<bool>(watch);
            recorded = requested;
        }
    };
    // The loader sits on Keeper, which is exempt from the scene change. On an object of the old
    // scene it would be gone before its flags could be read.
    SceneObject* keeper = rt.find("Keeper");
    rt.dontDestroyOnLoad(keeper);
    auto* loader = keeper->addComponent<Loader>();
    loader->watch = rt.find("Local");
    world().step();  // starts
    world().step();  // loads
    EXPECT_TRUE(loader->requested);
    EXPECT_TRUE(loader->aliveInLateUpdate);
    EXPECT_FALSE(loader->watch);
    EXPECT_EQ(rt.activeScene().name, "Second");
}

TEST_F(Content, AsyncLoadReportsProgressAndKeepsSurvivors) {
    Runtime& rt = world().rt();
    ASSERT_TRUE(rt.loadBuildList());
    ASSERT_TRUE(rt.loadScene(0));
    rt.dontDestroyOnLoad(rt.find("Keeper"));
    auto load = rt.loadSceneAsync(1);
    ASSERT_FALSE(load->failed());
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);
    std::vector<float> progress;
    int frames = 0;
    // The limit of 100 frames turns a load that never finishes into a failed check below instead
    // of a test that hangs.
    while (!load->isDone() && frames < 100) {
        EXPECT_EQ(rt.activeScene().name, "First");  // the old scene runs on meanwhile
        EXPECT_NE(rt.find("Local"), nullptr);
        world().step();
        progress.push_back(load->progress());
        ++frames;
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_GE(progress.size(), 3u);  // four roots, one a frame
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The first frame must leave the load unfinished and the last must reach exactly 1, so a load
    // that does all its work in one frame fails here.
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(rt.activeScene().name, "Second");
    EXPECT_EQ(rt.find("Local"), nullptr);
    EXPECT_NE(rt.find("Keeper"), nullptr);
    EXPECT_NE(rt.find("C"), nullptr);
    auto loaded = rt.trace().named("scene_loaded");
    // The first entry is the plain load of scene 0 at the top and the second is the async one, so
    // the checks read index 1 of the list.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]["index"], 1);
    EXPECT_EQ(loaded[1]["name"], "Second");
}

TEST_F(Content, FindSkipsInactiveObjects) {
    Runtime& rt = world().rt();
    SceneObject* a = rt.createObject("Thing");
    a->setTag("Vehicle");
    a->addComponent<Pile>();
    SceneObject* b = rt.createObject("Thing");
    b->setTag("Vehicle");
    b->addComponent<Pile>();
    // Both objects match, and the one created first is expected. Switching it off then shows that
    // the searches move on to the second instead of giving up.
    EXPECT_EQ(rt.find("Thing"), a);
    EXPECT_EQ(rt.findWithTag("Vehicle"), a);
    EXPECT_EQ(rt.findObjectOfType<Pile>(), a->getComponent<Pile>());
    a->setActive(false);
    EXPECT_EQ(rt.find("Thing"), b);
    EXPECT_EQ(rt.findWithTag("Vehicle"), b);
    EXPECT_EQ(rt.findObjectOfType<Pile>(), b->getComponent<Pile>());
    // Passing true lets inactive objects count, so the first Pile is found again. The search for
    // all of them below leaves it out and finds one.
    EXPECT_EQ(rt.findObjectOfType<Pile>(true), a->getComponent<Pile>());
    std::vector<Pile*> all;
    rt.findObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
    b->setActive(false);
    EXPECT_EQ(rt.findWithTag("Vehicle"), nullptr);
    EXPECT_EQ(rt.find("Thing"), nullptr);
}

TEST_F(Content, RegistryListsWhatATypeRegisters) {
    const TypeInfo* t = world().registry().find("Pile");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields;
    for (auto& f : t->fields) fields.push_back(f.name);
    EXPECT_EQ(fields.front(), "DirtNumber");
    // Counts the fields registered for Pile, so adding one in registerTypes means changing this
    // number. DirtNumber must also stay first, as the list keeps the order of registration.
    EXPECT_EQ(fields.size(), 12u);
    EXPECT_NE(t->op("Hit", ArgKind::None), nullptr);
    EXPECT_NE(t->op("SetCount", ArgKind::Int), nullptr);
    // An operation is found by its name together with its kind of argument, so the right name with
    // the wrong kind gives null.
    EXPECT_EQ(t->op("SetCount", ArgKind::None), nullptr);
}

}  // namespace
